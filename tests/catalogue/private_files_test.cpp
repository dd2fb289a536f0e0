// What the program creates is readable by the user alone (files 0600, folders
// 0700) whatever the umask allows, and names another user of a shared folder
// could plant a link at are never written through.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "base/ini_file.h"
#include "base/sql_error_log.h"
#include "catalogue/catalogue_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBackupMenu = 9020;
constexpr int kAttachLicenceFile = 160;

class PrivateFilesTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // A usual umask: what is private below is the program's doing.
        previousMask_ = ::umask(022);
        victim_ = Root() + "victim.txt";
        WriteFile(victim_, "another file of the user's");
    }
    void TearDown() override {
        ::umask(previousMask_);
        CatalogueTest::TearDown();
    }

    // The mode of the file or folder itself (a trailing separator would follow a link).
    static unsigned ModeOf(std::string path) {
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        struct stat status {};
        EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
        return status.st_mode & 07777;
    }
    void ExpectVictimUntouched() {
        EXPECT_EQ(ReadFile(victim_), "another file of the user's");
        EXPECT_EQ(ModeOf(victim_), 0644u);
    }

    std::string victim_;
    mode_t previousMask_ = 0;
};

TEST_F(PrivateFilesTest, EverythingAFirstStartAndItsWorkCreateIsPrivate) {
    // A first start: no settings file, no data folder, no catalogue.
    StartProgram();
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    ASSERT_EQ(App().currentDatabase, DatabasePath());
    const long long swid = AddTitle("Office");

    // A licence file attached, a backup taken, a setting written.
    const std::string source = Root() + "office.lic";
    WriteFile(source, "LICENCE-KEY");
    OpenTitle("Office");
    Dialogs().expectOpenFile(source);
    ASSERT_TRUE(user.click(kMainForm, kAttachLicenceFile));
    PressSave();
    ASSERT_EQ(Stored(swid, "LicenseFileName"), "office.lic");
    const std::string backups = Root() + "backups/";
    fs::create_directories(backups);
    Dialogs().expectFolder(backups);
    ASSERT_TRUE(user.menu(kMainForm, kBackupMenu));
    ASSERT_EQ(Status(2), "Backup Successful");
    ASSERT_TRUE(IniWrite(App().settingsFile, "TEST", "Key", "value"));

    const struct {
        std::string path;
        unsigned mode;
    } created[] = {
        {App().settingsFile, 0600},
        {DataFolder(), 0700},
        {DatabasePath(), 0600},
        {FilesFolder(), 0700},
        {FilesFolder() + "office.lic", 0600},
        {backups + "Korvane_20140831.backup", 0700},
        {backups + "Korvane_20140831.backup/Korvane.db3", 0600},
        {backups + "Korvane_20140831.backup/files", 0700},
        {backups + "Korvane_20140831.backup/files/office.lic", 0600},
        {backups + "Korvane_20140831.backup/backup.txt", 0600},
        {DataFolder() + "backups", 0700},
        {DataFolder() + "backups/Korvane_20140831.backup/Korvane.db3", 0600},
    };
    for (const auto& c : created) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ModeOf(c.path), c.mode);
    }
}

TEST_F(PrivateFilesTest, ASettingsFileTheUserOpenedUpKeepsItsMode) {
    Start();
    fs::permissions(App().settingsFile, fs::perms(0640));
    ASSERT_TRUE(IniWrite(App().settingsFile, "TEST", "Key", "value"));
    EXPECT_EQ(ModeOf(App().settingsFile), 0640u);
}

TEST_F(PrivateFilesTest, LinksPlantedAtTheNamesTheProgramWritesAreNotFollowed) {
    Start();
    AddTitle("Office");
    const std::string backups = Root() + "backups/";
    const std::string elsewhere = Root() + "elsewhere/";
    fs::create_directories(backups);
    fs::create_directories(elsewhere);
    // The names an attachment copy and the settings file were once written
    // under first, the SQL log's fixed name in the current folder, and the
    // backup's dated folder itself.
    for (const std::string& planted : {FilesFolder() + ".copy-0.part",
                                       App().settingsFile + ".0.tmp", WorkFolder() + kSqlLogFile}) {
        fs::create_directories(fs::path(planted).parent_path());
        fs::create_symlink(victim_, planted);
    }
    fs::create_directory_symlink(elsewhere, backups + "Korvane_20140831.backup");

    Dialogs().expectFolder(backups);
    ASSERT_TRUE(user.menu(kMainForm, kBackupMenu));
    EXPECT_EQ(Status(2), "Backup Successful");
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing is written through the planted folder";
    EXPECT_EQ(ModeOf(backups + "Korvane_20140831.backup1/Korvane.db3"), 0600u);

    const std::string source = Root() + "office.lic";
    WriteFile(source, "LICENCE-KEY");
    OpenTitle("Office");
    Dialogs().expectOpenFile(source);
    ASSERT_TRUE(user.click(kMainForm, kAttachLicenceFile));
    PressSave();
    EXPECT_EQ(ReadFile(FilesFolder() + "office.lic"), "LICENCE-KEY");

    ASSERT_TRUE(IniWrite(App().settingsFile, "TEST", "Key", "value"));
    LogSqlError("SELECT 'a code' FROM nowhere");
    ExpectVictimUntouched();
}

}  // namespace
