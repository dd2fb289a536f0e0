// Once a password is set no registration code lies on disk in plain text: codes
// made of unique canary strings go through every way a code is written, copied
// or thrown away, and then every file the program wrote is searched for them.
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "entry/import_window.h"
#include "mainform/main_form.h"
#include "preferences/preferences_window.h"
#include "protection/code_cipher.h"
#include "protection/derived_key.h"
#include "protection/password_session.h"
#include "protection/password_store.h"
#include "protection/reencrypt.h"

namespace {
namespace fs = std::filesystem;
using namespace mainid;

constexpr const char* kPassword = "canary-Pass-5";
constexpr const char* kNewPassword = "canary-Pass-6";  // after the re-encryption
constexpr const char* kServerPassword = "canary-Server-7";
constexpr int kBackupMenu = 9020;
constexpr int kImportMenu = 9025;
constexpr int kCopyCode = 180;

// Unique, and unlike anything else the files hold.
std::string Canary(int n) {
    return "QZX-CANARY-" + std::to_string(7300 + n) + "-WVK";
}

class CanaryScanTest : public CatalogueTest {
  protected:
    void Type(int id, const std::string& text) { ASSERT_TRUE(user.type(kMainForm, id, text)); }
    void SaveNew(const std::string& title, const std::string& code) {
        Dialogs().expectInput(title);
        PressAdd();
        Type(kRegKey, code);
        PressSave();
        ASSERT_EQ(Status(2), "Record Saved");
    }
    std::string SourceFolder() const { return Root() + "source/"; }
    void ScanEveryWrite(bool derived);

    // The catalogue under a key derived from `password`, started with it.
    void StartDerived(const std::string& password) {
        fs::create_directories(DataFolder());
        MakeCatalogue(DatabasePath());
        ASSERT_EQ(slOpen(DatabasePath()), 0);
        ProtectionRow row;
        ASSERT_TRUE(MakeDerivedKey(KeySlot::kNext, password, row));
        ASSERT_EQ(ReencipherCatalogue("", KeyHandle(KeySlot::kNext), nullptr, &row), 1);
        WipeDerivedKeys();
        slClose();
        user.whenFormLoaded("LOGIN", [this, password] {
            user.type("LOGIN", 100, password);
            user.click("LOGIN", 105);
        });
        StartProgram();
        ASSERT_TRUE(EZ_ISFORM(kMainForm));
    }
    void SaveServerPassword() {
        ASSERT_TRUE(user.menu(kMainForm, 9105));
        ASSERT_TRUE(user.pick(kPreferencesForm, prefid::kTabs, 2));
        ASSERT_TRUE(user.type(kPreferencesForm, prefid::kServerPassword, kServerPassword));
        Dialogs().expectMessage("Saved", "Preferences Have Been Saved", 1);
        ASSERT_TRUE(user.click(kPreferencesForm, prefid::kSave));
        ASSERT_FALSE(EZ_ISFORM(kPreferencesForm));
    }

    // The files under the test's folders, except the import file the user
    // made: the program folder (settings file, catalogue, journal, attachment
    // folder), the application-data folder, the current folder (SQL log) and
    // the backup folder.
    std::vector<fs::path> WrittenFiles() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(Root())) {
            if (entry.is_regular_file() && entry.path().string().rfind(SourceFolder(), 0) != 0) {
                files.push_back(entry.path());
            }
        }
        return files;
    }
};

// Under the old protection (`pw` and codes keyed by the password itself) and
// under a key derived from the password, where the server password is sealed
// too and neither password may be found in any form.
void CanaryScanTest::ScanEveryWrite(bool derived) {
    if (derived) {
        StartDerived(kPassword);
        SaveServerPassword();
    } else {
        Start(kPassword);
    }
    std::vector<std::string> canaries;
    for (int i = 0; i < 9; ++i) {
        canaries.push_back(Canary(i));
    }

    // Saved, then edited: the first code and its replacement.
    SaveNew("Canary Editor", canaries[0]);
    OpenTitle("Canary Editor");
    Type(kRegKey, canaries[1]);
    PressSave();
    ASSERT_EQ(Status(2), "Record Saved");

    // Saved and deleted again.
    SaveNew("Canary Doomed", canaries[2]);
    OpenTitle("Canary Doomed");
    Dialogs().expectMessage("Please Confirm Permanent License Deletion", 1);
    PressDelete();
    ASSERT_EQ(RowOf("Canary Doomed"), -1);

    // Every code moved to a new password, as Preferences does it.
    if (derived) {
        ProtectionRow row = CatalogueProtection();
        ASSERT_TRUE(MakeDerivedKey(KeySlot::kNext, kNewPassword, row));
        ASSERT_EQ(ReencipherCatalogue(CurrentPassword(), KeyHandle(KeySlot::kNext), nullptr, &row),
                  1);
        PromoteNextKey();
        SetCatalogueProtection(row);
    } else {
        ASSERT_EQ(ReencipherCatalogue(kPassword, kNewPassword, nullptr), 1);
        SetCurrentPassword(kNewPassword);
        App().settings.pw = EncodePassword(kNewPassword);
    }

    // Imported from a file of the user's (the file itself is not the program's).
    fs::create_directories(SourceFolder());
    const std::string importFile = SourceFolder() + "codes.csv";
    std::string lines;
    for (int i = 3; i < 6; ++i) {
        lines += "\"Imported " + std::to_string(i) + "\",\"1.0\",\"" + canaries[i] +
                 "\",\"20140101\",\"\",\"\",\"\",\"\",\"\",\"notes\"\r\n";
    }
    WriteFile(importFile, lines);
    ASSERT_TRUE(user.menu(kMainForm, kImportMenu));
    ASSERT_TRUE(user.type(kImportForm, importid::kFile, importFile));
    ASSERT_TRUE(user.toolbar(kImportForm, importid::kImportButton));
    ASSERT_EQ(Number("SELECT count(*) FROM licenses WHERE title LIKE 'Imported %'"), 3);

    // Copied to the clipboard from the page and from the list.
    OpenTitle("Canary Editor");
    ASSERT_TRUE(user.click(kMainForm, kCopyCode));
    ASSERT_TRUE(user.pick(kMainForm, kTabs, 0));
    ASSERT_TRUE(user.rowRightClick(kMainForm, kLicenceList, RowOf("Imported 3")));

    // A save the catalogue refuses is written to the SQL log.
    OpenTitle("Canary Editor");
    Type(kRegKey, canaries[6]);
    ASSERT_EQ(slExe("CREATE TRIGGER refuse BEFORE UPDATE ON licenses BEGIN "
                    "SELECT RAISE(ABORT, 'refused'); END",
                    "E"),
              0);
    Dialogs().expectMessage("refused");
    PressSave();
    ASSERT_EQ(slExe("DROP TRIGGER refuse", "E"), 0);
    Type(kRegKey, canaries[7]);
    PressSave();
    ASSERT_EQ(Status(2), "Record Saved");

    // Backed up, with a record saved just before.
    SaveNew("Canary Backed Up", canaries[8]);
    const std::string backups = Root() + "backups/";
    fs::create_directories(backups);
    Dialogs().expectFolder(backups);
    ASSERT_TRUE(user.menu(kMainForm, kBackupMenu));
    ASSERT_EQ(Dialogs().pending(), 0u);
    ASSERT_FALSE(fs::is_empty(backups)) << "no backup was written";

    // The codes are really stored: the program reads them back.
    OpenTitle("Canary Backed Up");
    ASSERT_EQ(Text(kRegKey), canaries[8]);
    slClose();

    long long bytes = 0;
    int found = 0;
    const std::vector<fs::path> files = WrittenFiles();
    for (const fs::path& file : files) {
        const std::string content = ReadFile(file.string());
        bytes += static_cast<long long>(content.size());
        for (const std::string& canary : canaries) {
            if (content.find(canary) != std::string::npos) {
                ++found;
                ADD_FAILURE() << canary << " in plain text in " << file;
            }
        }
        for (const char* password :
             {kPassword, kNewPassword, derived ? kServerPassword : kPassword}) {
            if (content.find(password) != std::string::npos) {
                ++found;
                ADD_FAILURE() << "a password in plain text in " << file;
            }
        }
    }
    EXPECT_GE(files.size(), 4u) << "catalogue, settings file, SQL log, backup";
    std::printf("\n  canary scan: %zu files, %lld bytes, %zu canaries, %d found\n\n", files.size(),
                bytes, canaries.size(), found);
}

TEST_F(CanaryScanTest, NoCodeIsFoundInPlainTextInAnyFileTheProgramWrote) {
    ScanEveryWrite(false);
}

TEST_F(CanaryScanTest, UnderADerivedKeyNeitherCodeNorAnyPasswordIsFoundInAnyFile) {
    ScanEveryWrite(true);
}

}  // namespace
