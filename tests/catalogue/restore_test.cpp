// Full backups (the catalogue with its attachment copies), File menu "Restore
// From Backup" and the daily automatic backup.
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "base/clock.h"
#include "base/ini_file.h"
#include "catalogue/backup_command.h"
#include "catalogue/catalogue_fixture.h"
#include "db/backup.h"
#include "shell/form_registry.h"
#include "shell/program_reset.h"

namespace fs = std::filesystem;

namespace {

// Tests full backups, restoring from them and the daily automatic backup by driving the main
// form's menus with scripted dialog answers. RestoreTest's SetUp starts the program with one title
// that has an attached file. BackUp and Restore queue the folder picker and confirmation answers
// before they fire the menu command. The tests then check the backup folder, the data folder and
// the open catalogue. KeptCopies finds the copies a restore keeps of the data it replaced, and
// each refused or declined restore must leave none. DailyBackupTest reads the data folder's
// backups folder to check one backup per day, seven kept, and none when the setting is off.
constexpr int kBackupMenu = 9020;
constexpr int kRestoreMenu = 9022;
constexpr int kAttachLicenceFile = 160;

class RestoreTest : public CatalogueTest {
  protected:
    // The base SetUp must run first, and Start before Root or AddTitle are used. swid_ has to be
    // set before Attach, because Attach reopens the title by its stored name.
    void SetUp() override {
        CatalogueTest::SetUp();
        Start();
        backups_ = Root() + "backups/";
        fs::create_directories(backups_);
        swid_ = AddTitle("Original Title");
        Attach("office.lic", "ORIGINAL-LICENCE");
    }

    // Attaches a new file of this name and content to the open licence and saves.
    void Attach(const std::string& name, const std::string& content) {
        // The source file is written outside the data folder so the attach has to copy it in. The
        // open-file answer is queued before the click, so the attach command's file dialog takes
        // this path.
        const std::string source = Root() + "source/" + name;
        fs::create_directories(Root() + "source");
        WriteFile(source, content);
        OpenTitle(Stored(swid_, "title"));
        Dialogs().expectOpenFile(source);
        ASSERT_TRUE(user.click(kMainForm, kAttachLicenceFile));
        PressSave();
        ASSERT_EQ(Status(2), "Record Saved");
    }
    // The returned path is built, not read from disk, so it only matches if the program names the
    // backup after the current clock date. BackUp() itself shows that date as 20140831.
    std::string BackUp() {
        Dialogs().expectFolder(backups_);
        EXPECT_TRUE(user.menu(kMainForm, kBackupMenu));
        EXPECT_EQ(Status(2), "Backup Successful");
        return backups_ + "Korvane_20140831.backup";
    }
    // The folder answer picks the backup and the confirmation is answered 1. A pending count of 0
    // shows that both queued answers were taken, so no dialog was skipped.
    void Restore(const std::string& backup) {
        Dialogs().expectFolder(backup);
        Dialogs().expectMessage("Restore From Backup", backup, 1);
        ASSERT_TRUE(user.menu(kMainForm, kRestoreMenu));
        EXPECT_EQ(Dialogs().pending(), 0u);
    }
    // The error_code overload makes a missing or unreadable folder give an empty set instead of
    // throwing. Only bare file names are collected, so comparisons ignore where the folder lies.
    static std::set<std::string> NamesIn(const std::string& folder) {
        std::set<std::string> names;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            names.insert(it->path().filename().string());
        }
        return names;
    }
    // The copies the program kept before restores.
    std::set<std::string> KeptCopies() const {
        // Full paths are returned so the callers can verify and read a kept copy directly. The
        // daily backups live in the same folder and are left out because they lack the
        // kKeptBeforeRestore marker.
        std::set<std::string> kept;
        for (const std::string& name : NamesIn(DataFolder() + "backups")) {
            if (name.find(kKeptBeforeRestore) != std::string::npos) {
                kept.insert(DataFolder() + "backups/" + name);
            }
        }
        return kept;
    }

    // Keeps a trailing slash, so names are appended directly.
    std::string backups_;
    // The title added in SetUp, the row that Attach reopens.
    long long swid_ = 0;
};

TEST_F(RestoreTest, BackupHoldsTheCatalogueAndItsAttachmentCopies) {
    const std::string backup = BackUp();
    // A full backup is a folder holding the catalogue file, a files folder of attachment copies
    // and the list backup.txt.
    EXPECT_EQ(NamesIn(backup), (std::set<std::string>{"Korvane.db3", "files", "backup.txt"}));
    EXPECT_EQ(ReadFile(backup + "/files/office.lic"), "ORIGINAL-LICENCE");
    std::string reason;
    // VerifyFullBackup returns 0 for a sound backup and otherwise fills reason, which is printed
    // on failure.
    EXPECT_EQ(VerifyFullBackup(backup, reason), 0) << reason;
}

TEST_F(RestoreTest, RestorePutsCatalogueAndCopiesBackAndKeepsWhatWasThere) {
    const std::string backup = BackUp();
    // Changes after the backup: a title, the copy's content, a new copy, a new licence.
    OpenTitle("Original Title");
    ASSERT_TRUE(user.type(kMainForm, mainid::kTitle, "Changed Title"));
    PressSave();
    // Changes the stored attachment copy on disk without a save, so only a full restore can bring
    // back the original content.
    WriteFile(FilesFolder() + "office.lic", "CHANGED-LICENCE");
    Attach("later.lic", "LATER");
    AddTitle("Added Later");
    // Moves the clock so the kept copy's name carries a time, here 20140902-090000, separate from
    // the backup's date.
    SetClock(ClockTime{2014, 9, 2, 9, 0, 0});

    Restore(backup);
    EXPECT_EQ(Status(2), "Backup Restored");
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(App().currentDatabase, DatabasePath());
    EXPECT_EQ(ListColumn(0), std::vector<std::string>{"Original Title"});
    EXPECT_EQ(Stored(swid_, "LicenseFileName"), "office.lic");
    EXPECT_EQ(ReadFile(FilesFolder() + "office.lic"), "ORIGINAL-LICENCE");
    // later.lic was attached after the backup, so the restore must remove it instead of keeping it
    // beside the restored copies.
    EXPECT_EQ(NamesIn(FilesFolder()), std::set<std::string>{"office.lic"});
    EXPECT_EQ(slSelStr("PRAGMA integrity_check"), "ok");

    // What was there before is a whole backup of its own, dated.
    const auto kept = KeptCopies();
    ASSERT_EQ(kept.size(), 1u);
    const std::string keptCopy = *kept.begin();
    EXPECT_EQ(fs::path(keptCopy).filename().string(),
              "Korvane_20140902-090000" + std::string(kKeptBeforeRestore));
    std::string reason;
    EXPECT_EQ(VerifyFullBackup(keptCopy, reason), 0) << reason;
    EXPECT_EQ(ReadFile(keptCopy + "/files/office.lic"), "CHANGED-LICENCE");
    EXPECT_EQ(ReadFile(keptCopy + "/files/later.lic"), "LATER");
    // Nothing of the restore's own is left beside the catalogue.
    for (const std::string& name : NamesIn(DataFolder())) {
        EXPECT_TRUE(name == "Korvane.db3" || name == "files" || name == "backups") << name;
    }
}

TEST_F(RestoreTest, DamagedBackupIsRefusedAndNothingChanges) {
    const std::string backup = BackUp();
    // The damage lambdas change the backup in place, so each case starts again from this untouched
    // copy.
    const std::string pristine = Root() + "pristine";
    fs::copy(backup, pristine, fs::copy_options::recursive);
    AddTitle("After The Backup");
    // XOR with 0x20 flips one bit of the byte, so the file keeps its size and only its content
    // check can notice. Reading and writing at the same offset needs both the read and write
    // positions set.
    const auto flipByte = [](const std::string& path, std::uintmax_t at) {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(static_cast<std::streamoff>(at));
        const char c = static_cast<char>(file.get());
        file.seekp(static_cast<std::streamoff>(at));
        file.put(static_cast<char>(c ^ 0x20));
    };
    const struct {
        const char* what;
        std::function<void()> damage;
        const char* said;
    } cases[] = {
        {"a byte of the catalogue copy changed", [&] { flipByte(backup + "/Korvane.db3", 5000); },
         "Korvane.db3 is damaged"},
        {"an attachment copy cut short", [&] { fs::resize_file(backup + "/files/office.lic", 3); },
         "files/office.lic is damaged"},
        {"an attachment copy missing", [&] { fs::remove(backup + "/files/office.lic"); },
         "files/office.lic is missing"},
        {"the list missing", [&] { fs::remove(backup + "/backup.txt"); }, "no whole backup"},
        {"a list naming a file outside the backup",
         [&] {
             // Appends a list line whose path climbs out of the backup folder; the restore must
             // refuse the whole list rather than touch that path.
             std::ofstream(backup + "/backup.txt", std::ios::app)
                 << "0000000000000000\t1\t../../victim\n";
         },
         "list of files is damaged"},
        {"a list another program wrote",
         [&] { std::ofstream(backup + "/backup.txt", std::ios::trunc) << "hello\n"; },
         "not one this program wrote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(backup);
        fs::copy(pristine, backup, fs::copy_options::recursive);
        c.damage();
        Dialogs().expectFolder(backup);
        Dialogs().expectMessage("Backup Not Restored", c.said, 1);
        ASSERT_TRUE(user.menu(kMainForm, kRestoreMenu));
        EXPECT_EQ(Dialogs().pending(), 0u);
        // Two licences are the SetUp title plus "After The Backup", so the catalogue was not
        // replaced.
        EXPECT_EQ(LicenceCount(), 2) << "the open catalogue is as it was";
        EXPECT_TRUE(KeptCopies().empty()) << "nothing was done";
    }
}

TEST_F(RestoreTest, AnsweringNoChangesNothing) {
    const std::string backup = BackUp();
    AddTitle("After The Backup");
    Dialogs().expectFolder(backup);
    // Answering 0 to the confirmation declines, so neither the catalogue nor the kept copies
    // change.
    Dialogs().expectMessage("Restore From Backup", backup, 0);
    ASSERT_TRUE(user.menu(kMainForm, kRestoreMenu));
    EXPECT_EQ(LicenceCount(), 2);
    EXPECT_TRUE(KeptCopies().empty());
}

TEST_F(RestoreTest, RestoreCutOffAfterItsNoteIsFinishedAtTheNextStart) {
    const std::string backup = BackUp();
    AddTitle("After The Backup");
    WriteFile(FilesFolder() + "office.lic", "CHANGED-LICENCE");
    // A restore that got as far as its note and moved the attachment copies,
    // then was cut off: staged by hand, as the restore leaves it.
    const std::string staging = DataFolder() + ".restore-test";
    fs::create_directories(staging + "/files");
    fs::copy_file(backup + "/Korvane.db3", staging + "/catalogue");
    fs::rename(FilesFolder(), DataFolder() + "files.replaced");
    fs::copy_file(backup + "/files/office.lic", staging + "/files/office.lic");
    fs::rename(staging + "/files", DataFolder() + "files");
    WriteFile(RestoreNoteOf(DatabasePath()), staging);

    // Closes the database and resets the form library and program state, so StartProgram behaves
    // like a fresh start. That start has to find the note and complete the restore.
    slClose();
    EZ_RESET();
    ResetProgramState();
    EZ_SETAPPPATH(ProgramFolder());
    EZ_SETENTRYPOINTS(FormDesign, FormEvents);
    StartProgram();
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(ListColumn(0), std::vector<std::string>{"Original Title"});
    EXPECT_EQ(ReadFile(FilesFolder() + "office.lic"), "ORIGINAL-LICENCE");
    EXPECT_FALSE(fs::exists(RestoreNoteOf(DatabasePath())));
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_FALSE(fs::exists(DataFolder() + "files.replaced"));
}

// The daily backup: on the first change of each day, the last seven kept.
class DailyBackupTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        Start();
    }
    // Same listing as NamesIn, fixed to the data folder's backups folder where the daily backups
    // are written.
    std::set<std::string> Daily() const {
        std::set<std::string> names;
        std::error_code error;
        for (fs::directory_iterator it(DataFolder() + "backups", error), end; !error && it != end;
             it.increment(error)) {
            names.insert(it->path().filename().string());
        }
        return names;
    }
};

TEST_F(DailyBackupTest, FirstChangeOfEachDayWritesOneAndSevenAreKept) {
    // Starting the program alone must not write a backup; only a change to the catalogue does.
    EXPECT_TRUE(Daily().empty()) << "a start alone changes nothing";
    AddTitle("First");
    EXPECT_EQ(Daily(), std::set<std::string>{"Korvane_20140831.backup"});
    std::string reason;
    EXPECT_EQ(VerifyFullBackup(DataFolder() + "backups/Korvane_20140831.backup", reason), 0)
        << reason;
    AddTitle("Second");
    // Refreshing the list on the same day, after the day's backup exists, must not add another.
    FillLicenceList();  // a refresh without a change writes nothing either
    EXPECT_EQ(Daily().size(), 1u);

    // With the 20140831 backup plus September 1 to 9 there are ten daily backups. Only the newest
    // seven, days 3 to 9, may remain. The refresh before each change checks again that a refresh
    // alone writes nothing.
    for (int day = 1; day <= 9; ++day) {
        SetClock(ClockTime{2014, 9, day, 12, 0, 0});
        FillLicenceList();
        AddTitle("Day " + std::to_string(day));
    }
    std::set<std::string> expected;
    for (int day = 3; day <= 9; ++day) {
        // Appending the day to "2014090" only works for single-digit days, which is all this loop
        // uses.
        expected.insert("Korvane_2014090" + std::to_string(day) + ".backup");
    }
    EXPECT_EQ(Daily(), expected);
}

TEST_F(DailyBackupTest, TurnedOffInTheSettingsNoneIsWritten) {
    // Writing "0" under the daily backup key in the settings file turns the backup off, and
    // DailyBackupWanted reads that same setting.
    ASSERT_TRUE(IniWrite(App().settingsFile, kDailyBackupSection, kDailyBackupKey, "0"));
    AddTitle("First");
    EXPECT_TRUE(Daily().empty());
    EXPECT_FALSE(DailyBackupWanted());
}

}  // namespace
