// Whether the open database can be written: a read-only open, a file that
// another program holds locked, and the ordinary case; the check itself never
// changes the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "db/engine/sl.h"
#include "engine_fixture.h"

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr int kBusy = 5;
constexpr int kReadOnly = 8;
constexpr int kMisuse = 21;

std::string Bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class WritableTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        OpenNewDatabase(
            "CREATE TABLE t (a); INSERT INTO t VALUES ('kept'); PRAGMA user_version = 7");
        slClose();
        file = PathOf("test.db");
        before = Bytes(file);
    }
    std::string file;
    std::string before;
};

TEST_F(WritableTest, WritableDatabasePassesAndStaysUnchanged) {
    ASSERT_EQ(slOpen(file, "E"), 0);
    EXPECT_EQ(slCheckWritable(), 0) << slGetError();
    EXPECT_EQ(slCheckWritable(), 0) << "the check can be repeated";
    EXPECT_EQ(slSelStr("PRAGMA user_version"), "7");
    EXPECT_EQ(slExe("INSERT INTO t VALUES ('more')"), 0) << "no transaction is left open";
    slClose();
    EXPECT_EQ(slOpen(file, "E"), 0);
    EXPECT_EQ(slSelStr("SELECT count(*) FROM t"), "2");
}

TEST_F(WritableTest, CheckLeavesTheFileAsItWas) {
    ASSERT_EQ(slOpen(file, "E"), 0);
    ASSERT_EQ(slCheckWritable(), 0);
    slClose();
    EXPECT_EQ(Bytes(file), before);
    EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
}

TEST_F(WritableTest, ReadOnlyOpenReadsButCannotBeWritten) {
    ASSERT_EQ(slOpen(file, "R"), 0) << slGetError();
    EXPECT_EQ(slSelStr("SELECT a FROM t"), "kept");
    EXPECT_EQ(slCheckWritable(), kReadOnly);
    EXPECT_EQ(slGetErrorNumber(), kReadOnly);
    EXPECT_NE(slGetError().find("readonly"), std::string::npos) << slGetError();
    EXPECT_EQ(slExe("INSERT INTO t VALUES ('no')"), kReadOnly);
    slClose();
    EXPECT_EQ(Bytes(file), before);
}

TEST_F(WritableTest, ReadOnlyOpenNeverCreatesAFile) {
    EXPECT_NE(slOpen(PathOf("missing.db"), "CR"), 0);
    EXPECT_FALSE(std::filesystem::exists(PathOf("missing.db")));
}

TEST_F(WritableTest, NothingOpenIsNotWritable) {
    EXPECT_EQ(slCheckWritable(), kMisuse);
}

// Inside a transaction of the caller's the database is being written already.
TEST_F(WritableTest, OpenTransactionCountsAsWritable) {
    ASSERT_EQ(slOpen(file, "E"), 0);
    ASSERT_EQ(slBegin(), 0);
    EXPECT_EQ(slCheckWritable(), 0);
    EXPECT_EQ(slExe("INSERT INTO t VALUES ('in')"), 0);
    EXPECT_EQ(slCommit(), 0);
}

#if defined(__linux__) && defined(F_OFD_SETLK)
// Another program holding the engine's write lock (the byte after the pending
// byte at 1 GiB) makes the file unwritable while it can still be read.
TEST_F(WritableTest, FileLockedByAnotherProgramIsNotWritable) {
    const int fd = open(file.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000001;
    lock.l_len = 1;
    ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);

    ASSERT_EQ(slOpen(file, "E"), 0);
    EXPECT_EQ(slSelStr("SELECT a FROM t"), "kept");
    EXPECT_EQ(slCheckWritable(), kBusy);
    EXPECT_NE(slGetError().find("locked"), std::string::npos) << slGetError();

    close(fd);  // the lock goes with the descriptor
    EXPECT_EQ(slCheckWritable(), 0);
    slClose();
    EXPECT_EQ(Bytes(file), before);
}
#endif

}  // namespace
