// The backup copy of the open catalogue: written whole or not at all.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "db/backup.h"
#include "db/engine/sl.h"
#include "support/program_fixture.h"

namespace fs = std::filesystem;

namespace {

// Each test starts with source.db3 open, holding 2000 rows and an index on v, and with an empty
// copies folder.
class CatalogueBackupTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        source_ = Root() + "source.db3";
        folder_ = Root() + "copies/";
        fs::create_directories(folder_);
        ASSERT_EQ(slOpen(source_, "C"), 0);
        ASSERT_EQ(slExe("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT); "
                        "CREATE INDEX t_v ON t (v)",
                        "E"),
                  0);
        // The 2000 inserts run in one transaction, so they are committed once.
        ASSERT_EQ(slBegin(), 0);
        for (int i = 0; i < 2000; ++i) {
            // 7919 shares no factor with 2000, so i * 7919 % 2000 takes each value from 0 to 1999
            // exactly once, in mixed order. For example, i = 1 gives "value 1919".
            ASSERT_EQ(slExeBind("INSERT INTO t (v) VALUES (?)",
                                {slBuildBindDat("value " + std::to_string(i * 7919 % 2000))}, "E"),
                      0);
        }
        ASSERT_EQ(slCommit(), 0);
    }

    std::set<std::string> FilesIn(const std::string& folder) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    // A query on another file; the source is open again afterwards.
    std::string AskFile(const std::string& file, const std::string& query) {
        slClose();
        std::string answer = "(cannot open)";
        if (slOpen(file, "E") == 0) {
            answer = slSelStr(query);
        }
        slClose();
        EXPECT_EQ(slOpen(source_, "E"), 0);
        return answer;
    }

    std::string source_;
    std::string folder_;
};

// The older file is replaced. Because only copy.bak remains, no temporary file was left. The copy
// is then checked for its row count and for integrity.
TEST_F(CatalogueBackupTest, ACopyReplacesAnOlderFileOfTheSameName) {
    const std::string target = folder_ + "copy.bak";
    WriteFile(target, "an older backup");
    std::string reason;
    ASSERT_EQ(WriteCatalogueBackup(target, reason), 0) << reason;
    EXPECT_EQ(FilesIn(folder_), std::set<std::string>{"copy.bak"}) << "no temporary file left";
    EXPECT_EQ(AskFile(target, "SELECT count(*) FROM t"), "2000");
    EXPECT_EQ(AskFile(target, "PRAGMA integrity_check"), "ok");
}

TEST_F(CatalogueBackupTest, ADamagedCatalogueGivesNoBackup) {
    slClose();
    {
        // Garbage over a page in the middle of the file: the header stays valid,
        // the index does not.
        std::fstream file(source_, std::ios::in | std::ios::out | std::ios::binary);
        // The offset is half the file size, rounded down to a multiple of 4096, plus 200. For a
        // 200000-byte file: 100000 / 4096 = 24, 24 * 4096 = 98304, and 98304 + 200 = 98504.
        file.seekp(static_cast<std::streamoff>(fs::file_size(source_) / 2 / 4096 * 4096 + 200));
        const std::string garbage(1500, '\x5a');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    ASSERT_EQ(slOpen(source_, "E"), 0);
    // Checks that the corruption was actually detected; without that, the refusal below would
    // prove nothing.
    ASSERT_NE(slSelStr("PRAGMA integrity_check"), "ok") << "the damage did not take";

    std::string reason;
    // A catalogue that fails its integrity check gives -1, a reason naming the check, and no file
    // at all.
    EXPECT_EQ(WriteCatalogueBackup(folder_ + "copy.bak", reason), -1);
    EXPECT_NE(reason.find("integrity check"), std::string::npos) << reason;
    EXPECT_TRUE(FilesIn(folder_).empty());
}

// The target name is taken by a non-empty folder. The backup fails, leaves no other entry behind,
// and does not touch the folder's contents.
TEST_F(CatalogueBackupTest, ANameTakenByAFolderFailsAndLeavesNoTemporaryFile) {
    fs::create_directories(folder_ + "copy.bak/inside");
    std::string reason;
    EXPECT_EQ(WriteCatalogueBackup(folder_ + "copy.bak", reason), -1);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(FilesIn(folder_), std::set<std::string>{"copy.bak"});
    EXPECT_TRUE(fs::is_directory(folder_ + "copy.bak/inside")) << "the folder is left alone";
}

TEST_F(CatalogueBackupTest, WithoutAnOpenCatalogueNothingIsWritten) {
    slClose();
    std::string reason;
    EXPECT_EQ(WriteCatalogueBackup(folder_ + "copy.bak", reason), -1);
    // The reason text is compared exactly.
    EXPECT_EQ(reason, "no database is open");
    EXPECT_TRUE(FilesIn(folder_).empty());
}

}  // namespace
