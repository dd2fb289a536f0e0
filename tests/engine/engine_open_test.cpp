// Opening, creating and refusing database files; calls made with nothing open;
// files locked by another process.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "db/engine/sl.h"
#include "engine_fixture.h"

#if defined(__unix__)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Covers slOpen. It creates files with "C" and refuses a missing file, a text file, a folder and
// an empty name, leaving nothing open. It also checks that a new open closes the earlier database,
// that a URI-like name is a plain file, and that calls fail with misuse when nothing is open. On
// Unix, LockHolder forks a child that opens the file and runs a locking statement, reports over
// one pipe whether it locked, and waits on another pipe or a timer before exiting. LockedFileTest
// closes the engine before any fork.
constexpr int kCantOpen = 14;
constexpr int kNotADatabase = 26;
constexpr int kMisuse = 21;
constexpr int kBusy = 5;

}  // namespace

// Reopening without "C" and reading the row back shows the data reached the file.
TEST_F(EngineTest, CreateFlagMakesMissingFileAndDataSurvivesReopen) {
    const std::string file = PathOf("new.db");
    ASSERT_EQ(slOpen(file, "CE"), 0) << slGetError();
    EXPECT_NE(slIsOpen(), 0);
    EXPECT_TRUE(fs::exists(file));
    ASSERT_EQ(slExe("CREATE TABLE t (a); INSERT INTO t VALUES ('kept')"), 0) << slGetError();
    slClose();
    EXPECT_EQ(slIsOpen(), 0);

    ASSERT_EQ(slOpen(file, "E"), 0) << slGetError();
    EXPECT_EQ(slSelStr("SELECT a FROM t"), "kept");
}

// One refused-open case. name also becomes the test name through the lambda at the end of
// INSTANTIATE_TEST_SUITE_P, so it must hold only letters, digits and underscores.
struct RefusedOpen {
    const char* name;
    std::function<std::string(const fs::path& folder)> prepare;  // returns the path to open
    int expectedError;                                           // 0: any non-zero number
    const char* expectedText;
};

class RefusedOpenTest : public EngineTest, public ::testing::WithParamInterface<RefusedOpen> {};

TEST_P(RefusedOpenTest, FailsWithEngineErrorAndLeavesNothingOpen) {
    const RefusedOpen& c = GetParam();
    // An open database beforehand must be closed by the failing open as well.
    OpenNewDatabase("CREATE TABLE t (a)");
    // The path is prepared after the first database is open, so the failing open has something to
    // close.
    const std::string path = c.prepare(folder_);

    const int result = slOpen(path, "E");

    EXPECT_NE(result, 0);
    if (c.expectedError != 0) {
        EXPECT_EQ(result, c.expectedError);
    }
    EXPECT_EQ(slGetErrorNumber(), result);
    EXPECT_EQ(slIsOpen(), 0);
    // An empty expectedText matches any message, because find("") returns 0.
    EXPECT_NE(slGetError().find(c.expectedText), std::string::npos) << slGetError();
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedOpenTest,
    ::testing::Values(RefusedOpen{"MissingFileWithoutCreate",
                                  [](const fs::path& folder) {
                                      return (folder / "absent.db").string();
                                  },
                                  kCantOpen, "unable to open"},
                      RefusedOpen{"TextFile",
                                  [](const fs::path& folder) {
                                      std::ofstream(folder / "notes.db")
                                          << "just some text, not a database\n"
                                          << std::string(2000, 'x');
                                      return (folder / "notes.db").string();
                                  },
                                  kNotADatabase, "file is not a database"},
                      RefusedOpen{"Folder",
                                  [](const fs::path& folder) {
                                      // A folder carrying a database name; its error number is
                                      // left open (0) and any message is accepted.
                                      fs::create_directory(folder / "dir.db");
                                      return (folder / "dir.db").string();
                                  },
                                  0, ""},
                      RefusedOpen{"EmptyName", [](const fs::path&) { return std::string(); },
                                  kCantOpen, "unable to open"}),
    [](const ::testing::TestParamInfo<RefusedOpen>& info) { return info.param.name; });

TEST_F(EngineTest, MissingFileIsNotCreatedWithoutCreateFlag) {
    const std::string file = PathOf("absent.db");
    EXPECT_NE(slOpen(file), 0);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(EngineTest, OpeningAnotherDatabaseClosesTheFirst) {
    OpenNewDatabase("CREATE TABLE only_in_first (a)");
    // A set opened on the first database, used below to show that the switch drops it.
    ASSERT_EQ(slSel("SELECT * FROM only_in_first", 1), 0);

    ASSERT_EQ(slOpen(PathOf("second.db"), "C"), 0) << slGetError();

    EXPECT_EQ(slIsTableNameValid("only_in_first"), 0);
    EXPECT_EQ(slGetRow(1), 0) << "sets of the first database are gone";
}

TEST_F(EngineTest, FileNamedLikeAUriIsOpenedAsAPlainFile) {
    const fs::path previous = fs::current_path();
    // Moving the working folder makes the relative name land in folder_. The file must then exist
    // under the literal name, colon and question mark included, rather than as an in-memory
    // database.
    fs::current_path(folder_);
    const int result = slOpen("file:plain.db?mode=memory", "C");
    const bool created = fs::exists(folder_ / "file:plain.db?mode=memory");
    slClose();
    // The working folder is restored before the checks, so later tests start in the original
    // folder even when a check here fails.
    fs::current_path(previous);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(created);
}

TEST_F(EngineTest, CallsWithNoDatabaseOpenFailWithMisuse) {
    // rows starts non-empty to show that a failing slSelAry still empties it.
    std::vector<std::string> rows{"stale"};
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"slSel", [] { return slSel("SELECT 1", 1, "E"); }},
        {"slSelBind", [] { return slSelBind("SELECT ?", 1, {slBuildBindDat("x")}); }},
        {"slExe", [] { return slExe("CREATE TABLE t (a)", "E"); }},
        {"slExeBind", [] { return slExeBind("SELECT ?", {slBuildBindDat("x")}); }},
        {"slSelAry", [&rows] { return slSelAry("SELECT 1", rows); }},
        {"slBegin", [] { return slBegin(); }},
        {"slCommit", [] { return slCommit(); }},
        {"slRollback", [] { return slRollback(); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_EQ(call(), kMisuse);
        EXPECT_EQ(slGetErrorNumber(), kMisuse);
        EXPECT_EQ(slGetError(), "no database is open");
    }
    EXPECT_TRUE(rows.empty());
    // Reading calls with nothing open return empty or zero values instead of an error number.
    EXPECT_EQ(slGetRow(1), 0);
    EXPECT_EQ(slFN("a", 1), "");
    EXPECT_EQ(slSelStr("SELECT 1"), "");
    EXPECT_EQ(slIsTableNameValid("sqlite_master"), 0);
    EXPECT_EQ(slIsOpen(), 0);
}

#if defined(__unix__)

// A second process holds a lock on the file until it is told to let go, or
// only for the given time when one is given.
class LockHolder {
  public:
    // A negative holdFor means the lock is held until the destructor releases it.
    LockHolder(const std::string& file, const std::string& lockStatement,
               std::chrono::milliseconds holdFor = std::chrono::milliseconds(-1)) {
        // If a pipe cannot be made, child_ stays -1 and locked_ stays false, so the test's
        // locked() check fails instead of waiting.
        if (pipe(ready_) != 0 || pipe(release_) != 0) {
            return;
        }
        child_ = fork();
        // The child runs HoldLock, which never returns; the parent goes on to wait for its answer.
        if (child_ == 0) {
            HoldLock(file, lockStatement, holdFor);
        }
        char answer = 0;
        // The read blocks until the child has tried to take the lock. Any answer other than '1'
        // leaves locked_ false.
        if (child_ > 0 && read(ready_[0], &answer, 1) == 1) {
            locked_ = answer == '1';
        }
    }

    // The written byte wakes a child that waits on release_. A child on a timed hold exits after
    // its sleep. waitpid reaps the child in both cases.
    ~LockHolder() {
        if (child_ > 0) {
            const char go = 'x';
            (void)!write(release_[1], &go, 1);
            waitpid(child_, nullptr, 0);
        }
        // All four ends are closed, including ends that were never opened and are still -1.
        for (int fd : {ready_[0], ready_[1], release_[0], release_[1]}) {
            close(fd);
        }
    }

    bool locked() const { return locked_; }

  private:
    [[noreturn]] void HoldLock(const std::string& file, const std::string& lockStatement,
                               std::chrono::milliseconds holdFor) {
        // The child gets a copy of the parent's engine state. The fixture closes the engine before
        // the fork, so this open starts from nothing.
        const bool locked = slOpen(file) == 0 && slExe(lockStatement) == 0;
        const char answer = locked ? '1' : '0';
        (void)!write(ready_[1], &answer, 1);
        if (holdFor.count() >= 0) {
            usleep(static_cast<useconds_t>(holdFor.count() * 1000));
        } else {
            char go = 0;
            (void)!read(release_[0], &go, 1);
        }
        // _exit skips the destructors and exit handlers of the copied process, including the test
        // framework's.
        _exit(0);  // the lock goes with the process
    }

    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t child_ = -1;
    bool locked_ = false;
};

class LockedFileTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        OpenNewDatabase("CREATE TABLE t (a); INSERT INTO t VALUES ('one')");
        slClose();  // nothing may be open across the fork
    }
};

TEST_F(LockedFileTest, ExclusiveLockMakesOpenFailBusyInsteadOfHanging) {
    LockHolder holder(PathOf("test.db"), "BEGIN EXCLUSIVE");
    ASSERT_TRUE(holder.locked());

    const auto start = std::chrono::steady_clock::now();
    const int result = slOpen(PathOf("test.db"), "E");
    const auto waited = std::chrono::steady_clock::now() - start;

    // The open must report busy rather than block, and it must return well within 30 seconds.
    EXPECT_EQ(result, kBusy);
    EXPECT_EQ(slIsOpen(), 0);
    EXPECT_EQ(slGetError(), "database is locked");
    EXPECT_LT(waited, std::chrono::seconds(30));
}

TEST_F(LockedFileTest, WriteLockElsewhereLetsReadsThroughAndFailsWritesBusy) {
    LockHolder holder(PathOf("test.db"), "BEGIN IMMEDIATE");
    ASSERT_TRUE(holder.locked());

    ASSERT_EQ(slOpen(PathOf("test.db"), "E"), 0) << slGetError();
    EXPECT_EQ(slSelStr("SELECT a FROM t"), "one");
    // BEGIN IMMEDIATE held elsewhere lets reads through but turns this write and a new transaction
    // into busy errors.
    EXPECT_EQ(slExe("INSERT INTO t VALUES ('two')", "E"), kBusy);
    EXPECT_EQ(slGetError(), "database is locked");
    EXPECT_EQ(slBegin(), kBusy);
}

TEST_F(LockedFileTest, BriefLockIsWaitedFor) {
    // The child releases the lock after 300 ms, so the open and insert succeed only if the engine
    // waits that long rather than failing at once.
    LockHolder holder(PathOf("test.db"), "BEGIN EXCLUSIVE", std::chrono::milliseconds(300));
    ASSERT_TRUE(holder.locked());

    EXPECT_EQ(slOpen(PathOf("test.db"), "E"), 0) << slGetError();
    EXPECT_EQ(slExe("INSERT INTO t VALUES ('two')", "E"), 0) << slGetError();
}

#endif
