// The Preferences switch of the daily automatic backup: on by default, kept in
// the settings file, and obeyed by the next change.
#include <filesystem>
#include <string>

#include "base/ini_file.h"
#include "catalogue/backup_command.h"
#include "catalogue/catalogue_fixture.h"
#include "preferences/preferences_window.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPreferencesMenu = 9105;

class DailyBackupSettingTest : public CatalogueTest {
  protected:
    // Opens the Preferences on tab 1, checks that the box shows the current setting, sets it, and
    // saves, answering the "Saved" message.
    void SaveWithDailyBackup(bool on) {
        ASSERT_TRUE(user.menu(kMainForm, kPreferencesMenu));
        ASSERT_TRUE(EZ_ISFORM(kPreferencesForm));
        ASSERT_TRUE(user.pick(kPreferencesForm, prefid::kTabs, 1));
        EXPECT_EQ(EZ_GETCHECK(kPreferencesForm, prefid::kDailyBackup), DailyBackupWanted());
        ASSERT_TRUE(user.check(kPreferencesForm, prefid::kDailyBackup, on));
        Dialogs().expectMessage("Saved", "Preferences Have Been Saved", 1);
        ASSERT_TRUE(user.click(kPreferencesForm, prefid::kSave));
    }
    // True when the backup file for the fixture's current day exists in the data folder's backups
    // folder.
    bool DailyBackupWritten() const {
        return fs::exists(DataFolder() + "backups/Korvane_20140831.backup");
    }
};

TEST_F(DailyBackupSettingTest, OnByDefaultAndTurnedOffInPreferences) {
    Start();
    EXPECT_TRUE(DailyBackupWanted()) << "on by default";
    SaveWithDailyBackup(false);
    // The default "" makes a missing key fail the check rather than pass as "0".
    EXPECT_EQ(IniRead(App().settingsFile, kDailyBackupSection, kDailyBackupKey, ""), "0");
    // Adding a title is the change that would write the daily backup. The file must be absent
    // while the setting is off and present once it is on.
    AddTitle("Changed");
    EXPECT_FALSE(DailyBackupWritten());

    SaveWithDailyBackup(true);
    EXPECT_EQ(IniRead(App().settingsFile, kDailyBackupSection, kDailyBackupKey, ""), "1");
    AddTitle("Changed Again");
    EXPECT_TRUE(DailyBackupWritten());
}

}  // namespace
