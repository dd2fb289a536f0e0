// File menu "&Backup": the folder dialog, the dated names, the status texts,
// and a copy that is sound even while a change is pending.
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "base/clock.h"
#include "catalogue/backup_command.h"
#include "catalogue/catalogue_fixture.h"

namespace fs = std::filesystem;

namespace {

// Command id of the File menu's Backup item, sent through user.menu by BackUpInto and by the
// no-database test.
constexpr int kBackupMenu = 9020;

// Root passes every permission check; while one of these lives, this process
// checks file permissions as the files' owner does.
class OwnerPermissions {
  public:
    // A process that is not root has no capability that overrides file permissions, so the guard
    // counts as active without changing anything and the destructor restores nothing.
    OwnerPermissions() {
        if (geteuid() != 0) {
            active_ = true;
            return;
        }
        // The current capability sets are read first so the destructor can put them back; if the
        // read fails, active_ stays false and the read-only test skips.
        if (syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        // Version 3 capability data spans two 32-bit words, so capability n sits in word n / 32 at
        // bit n % 32; CAP_DAC_OVERRIDE, which is 1, clears bit 1 of word 0.
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // Only the effective set is reduced; the permitted set keeps these capabilities, which is
        // what lets the destructor raise them again with the saved sets.
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        }
        // The guard is active only when the reduced sets were really applied.
        changed_ = syscall(SYS_capset, &header_, reduced) == 0;
        active_ = changed_;
    }
    // Restores the saved sets only when the constructor changed them.
    ~OwnerPermissions() {
        if (changed_) {
            syscall(SYS_capset, &header_, saved_);
        }
    }
    bool active() const { return active_; }

  private:
    // Pid 0 in the header means the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool changed_ = false;
    bool active_ = false;
};

class BackupTest : public CatalogueTest {
  protected:
    // Each test starts with the program running, an empty backups folder under the test root and
    // one stored title, whose id is kept in swid_.
    void SetUp() override {
        CatalogueTest::SetUp();
        Start();
        backups_ = Root() + "backups/";
        fs::create_directories(backups_);
        swid_ = AddTitle("Original Title");
    }
    void TearDown() override {
        // Gives the backups folder write permission back, whatever a test did to it, before the
        // base teardown runs.
        chmod(backups_.c_str(), 0755);
        CatalogueTest::TearDown();
    }

    void BackUpInto(const std::string& folder) {
        // The folder answer is queued before the menu is chosen; an empty answer cancels the
        // dialog, and no pending answers afterwards shows the dialog was raised and answered.
        Dialogs().expectFolder(folder);
        ASSERT_TRUE(user.menu(kMainForm, kBackupMenu));
        EXPECT_EQ(Dialogs().pending(), 0u);
    }
    std::set<std::string> FilesIn(const std::string& folder) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // A query on another catalogue file; the program's catalogue is open again
    // afterwards.
    static std::string AskFile(const std::string& file, const std::string& query) {
        // The sl calls act on the one catalogue open, so the program's file is closed first and
        // reopened by its path afterwards; a file that cannot be opened answers "(cannot open)".
        slClose();
        std::string answer = "(cannot open)";
        if (slOpen(file, "E") == 0) {
            answer = slSelStr(query);
        }
        slClose();
        EXPECT_EQ(slOpen(App().currentDatabase, "E"), 0);
        return answer;
    }

    std::string backups_;
    long long swid_ = 0;
};

// The second backup on the same day takes the name plus 1 instead of overwriting the first; each
// backup is a folder holding the catalogue file, checked here for its row and its integrity.
TEST_F(BackupTest, TwoBackupsOnOneDayGetTheNameAndTheNamePlusOne) {
    BackUpInto(backups_);
    EXPECT_EQ(Status(2), "Backup Successful");
    BackUpInto(backups_);
    EXPECT_EQ(Status(2), "Backup Successful");
    EXPECT_EQ(FilesIn(backups_),
              (std::set<std::string>{"Korvane_20140831.backup", "Korvane_20140831.backup1"}));

    const auto dialogs = Dialogs().raisedOf(DialogKind::Folder);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].title, "Select Backup Location");
    EXPECT_EQ(dialogs[0].form, kMainForm);
    EXPECT_EQ(dialogs[0].folder, App().dataFolder);

    for (const char* name : {"Korvane_20140831.backup", "Korvane_20140831.backup1"}) {
        SCOPED_TRACE(name);
        const std::string copy = backups_ + name + "/Korvane.db3";
        EXPECT_EQ(AskFile(copy, "SELECT title FROM licenses"), "Original Title");
        EXPECT_EQ(AskFile(copy, "PRAGMA integrity_check"), "ok");
    }
}

TEST_F(BackupTest, TheNameCarriesTheStartDateNotToday) {
    // The clock is moved past midnight while the program runs; the folder name still carries the
    // day the program started.
    SetClock(ClockTime{2014, 9, 1, 0, 5, 0});  // left running past midnight
    BackUpInto(backups_);
    EXPECT_EQ(FilesIn(backups_), std::set<std::string>{"Korvane_20140831.backup"});
}

TEST_F(BackupTest, CancellingTheFolderDialogDoesNothing) {
    // The status is preset so an unchanged text proves the cancelled dialog left it alone.
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, "as it was");
    BackUpInto("");
    EXPECT_EQ(Status(2), "as it was");
    EXPECT_TRUE(FilesIn(backups_).empty());
}

TEST_F(BackupTest, AReadOnlyFolderFailsWithTheSystemsReasonAndLeavesNothing) {
    // Mode 0555 removes write permission, which root would override; OwnerPermissions makes it
    // hold, and the test skips when that cannot be done.
    chmod(backups_.c_str(), 0555);
    OwnerPermissions asOwner;
    if (!asOwner.active()) {
        GTEST_SKIP() << "write protection cannot be made to hold for this process";
    }
    BackUpInto(backups_);
    EXPECT_EQ(Status(2), "Backup Failed! (Permission denied)");
    EXPECT_TRUE(FilesIn(backups_).empty());
}

TEST_F(BackupTest, AFolderThatIsGoneFailsWithTheSystemsReason) {
    BackUpInto(Root() + "no such folder");
    EXPECT_EQ(Status(2), "Backup Failed! (No such file or directory)");
    // A missing target folder is not created by the backup.
    EXPECT_FALSE(fs::exists(Root() + "no such folder"));
}

TEST_F(BackupTest, APendingChangeStaysOutOfTheCopy) {
    // An open transaction holds an update and an insert; the copy must show only committed data,
    // one row still titled "Original Title", while after the commit the program's own file holds
    // two rows.
    ASSERT_EQ(slBegin(), 0);
    ASSERT_EQ(slExe("UPDATE licenses SET title = 'Not Yet Committed'", "E"), 0);
    ASSERT_EQ(slExe("INSERT INTO licenses (title) VALUES ('Also Pending')", "E"), 0);
    BackUpInto(backups_);
    EXPECT_EQ(Status(2), "Backup Successful");
    ASSERT_EQ(slCommit(), 0) << "the program's own transaction goes on undisturbed";

    const std::string copy = backups_ + "Korvane_20140831.backup/Korvane.db3";
    EXPECT_EQ(AskFile(copy, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(AskFile(copy, "SELECT group_concat(title, '|') FROM licenses"), "Original Title");
    EXPECT_EQ(slSelStr("SELECT count(*) FROM licenses"), "2");
}

TEST_F(BackupTest, TheDialogStartsInASavedBackupFolderWhenThereIsOne) {
    // Three cases: a saved folder that exists is where the dialog starts, while an empty or
    // missing saved folder falls back to the data folder.
    ASSERT_EQ(slExe("ALTER TABLE system ADD COLUMN backupFolder TEXT", "E"), 0);
    const struct {
        std::string stored;
        std::string start;
    } cases[] = {
        {backups_, backups_},
        {"", App().dataFolder},
        {Root() + "missing/", App().dataFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_EQ(slExeBind("UPDATE system SET backupFolder = ?", {slBuildBindDat(c.stored)}, "E"),
                  0);
        // Each dialog is cancelled, so only its start folder is checked; back() reads the latest
        // one raised.
        BackUpInto("");
        EXPECT_EQ(Dialogs().raisedOf(DialogKind::Folder).back().folder, c.start);
    }
}

TEST_F(BackupTest, WithoutADatabaseOnlyTheRefusalIsShown) {
    App().currentDatabase.clear();
    Dialogs().expectMessage("No Database Open", 1);
    ASSERT_TRUE(user.menu(kMainForm, kBackupMenu));
    // Without a database, the refusal message is the only dialog; no folder dialog is raised.
    EXPECT_TRUE(Dialogs().raisedOf(DialogKind::Folder).empty());
}

// The plain name is tried first, then the name plus 1 up to plus 1000; with 1 to 998 taken the
// next is 999, and with all taken the plus-1000 name is returned again; a folder with or without a
// trailing slash gives the same name.
TEST(BackupTargetName, CountsUpToAThousandAndThenReusesTheLast) {
    std::set<std::string> taken;
    const auto isTaken = [&](const std::string& name) { return taken.count(name) > 0; };
    const std::string base = "/b/Korvane_20140831.backup";
    EXPECT_EQ(BackupTargetName("/b", "/data/Korvane.db3", "20140831", isTaken), base);
    EXPECT_EQ(BackupTargetName("/b/", "/data/Korvane.db3", "20140831", isTaken), base);
    taken.insert(base);
    EXPECT_EQ(BackupTargetName("/b", "/data/Korvane.db3", "20140831", isTaken), base + "1");
    for (int n = 1; n <= 998; ++n) {
        taken.insert(base + std::to_string(n));
    }
    EXPECT_EQ(BackupTargetName("/b", "/data/Korvane.db3", "20140831", isTaken), base + "999");
    taken.insert(base + "999");
    EXPECT_EQ(BackupTargetName("/b", "/data/Korvane.db3", "20140831", isTaken), base + "1000");
    taken.insert(base + "1000");
    EXPECT_EQ(BackupTargetName("/b", "/data/Korvane.db3", "20140831", isTaken), base + "1000")
        << "all taken: the last is overwritten";
}

// Only the last extension is dropped: "my.office.db" gives "my.office", a name without a dot is
// kept, and ".hidden" is kept whole.
TEST(BackupTargetName, DropsOnlyTheLastExtensionOfTheCatalogueName) {
    const auto none = [](const std::string&) { return false; };
    const struct {
        const char* database;
        const char* name;
    } cases[] = {
        {"/d/Korvane.db3", "/b/Korvane_20140831.backup"},
        {"/d/my.office.db", "/b/my.office_20140831.backup"},
        {"/d/plain", "/b/plain_20140831.backup"},
        {"/d/.hidden", "/b/.hidden_20140831.backup"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BackupTargetName("/b", c.database, "20140831", none), c.name) << c.database;
    }
}

}  // namespace
