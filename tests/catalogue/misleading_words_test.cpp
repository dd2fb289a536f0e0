// Messages that must say what really happened: a full disk is no read-only
// file, a failure keeps its own reason, a catalogue that cannot be opened is
// named, the end after three wrong passwords is explained, an empty page is
// not saved as a licence, a file not attached is not hidden behind "Record
// Saved", and the list's count follows the licences Quick Entry adds.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "catalogue/catalogue_fixture.h"
#include "catalogue/writable_check.h"
#include "entry/quick_entry_form.h"
#include "preferences/preferences_window.h"
#include "protection/code_cipher.h"
#include "protection/login.h"

namespace {

namespace fs = std::filesystem;
using namespace mainid;

class MisleadingWordsTest : public CatalogueTest {
  protected:
    DialogRecord LastMessage() {
        const auto messages = Dialogs().raisedOf(DialogKind::Message);
        return messages.empty() ? DialogRecord{} : messages.back();
    }
    std::vector<std::string> FilesInFolder() const {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(FilesFolder(), ignored)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

TEST_F(MisleadingWordsTest, AFullDiskAtStartIsCalledFullNotReadOnly) {
    Start();
    Dialogs().expectMessage("Disk Full", "is full", 1);
    // The trial write of the check fails as on a full disk.
    slSetStatementFault([](const std::string& statement) {
        return statement.rfind("PRAGMA user_version =", 0) == 0 ? 13 : 0;
    });
    CheckOpenedCatalogue();
    slSetStatementFault({});
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(LastMessage().text.find("read-only"), std::string::npos) << LastMessage().text;
    EXPECT_EQ(Status(3).rfind("Disk full", 0), 0u) << Status(3);
    // Space freed: the next save finds the catalogue writable again.
    AddTitle("Editor");
    OpenTitle("Editor");
    ASSERT_TRUE(user.type(kMainForm, kVersion, "2.0"));
    PressSave();
    EXPECT_EQ(Status(2), "Record Saved");
    EXPECT_EQ(Status(3).rfind("DB: ", 0), 0u) << Status(3);
}

// The engine rolls a transaction back itself when the disk fills; the report
// shows the disk's reason, not the failure of a second roll-back.
TEST_F(MisleadingWordsTest, APasswordChangeFailingOnAFullDiskShowsTheDisksReason) {
    Start("Secret A");
    AddLicence({{"title", "Coded"}, {"CategoryID", "1"}, {"copy", "1"}, {"RegKey", "plain"}});
    ASSERT_TRUE(user.menu(kMainForm, 9105));
    ASSERT_TRUE(user.pick(kPreferencesForm, prefid::kTabs, 1));
    ASSERT_TRUE(user.type(kPreferencesForm, prefid::kPassword, "Secret B"));
    ASSERT_TRUE(user.type(kPreferencesForm, prefid::kConfirm, "Secret B"));
    slSetStatementFault([](const std::string& statement) {
        if (statement.rfind("UPDATE licenses SET RegKey = CASE", 0) != 0) {
            return 0;
        }
        slExe("ROLLBACK");  // what the engine itself does on a full disk
        return 13;
    });
    ASSERT_TRUE(user.check(kPreferencesForm, prefid::kKeepOldProtection, true));
    Dialogs().expectInput("Secret A");  // the current password first
    Dialogs().expectMessage("DB (re)Encryption Required", "all existing records", 1);
    Dialogs().expectMessage("database or disk is full", 1);
    Dialogs().expectMessage("Encryption Failed", "Unable to (re)Encrypt the database", 1);
    ASSERT_TRUE(user.click(kPreferencesForm, prefid::kSave));
    slSetStatementFault({});
    EXPECT_EQ(Dialogs().pending(), 0u);
    for (const DialogRecord& message : Dialogs().raisedOf(DialogKind::Message)) {
        EXPECT_EQ(message.text.find("cannot rollback"), std::string::npos) << message.text;
    }
    EXPECT_EQ(CurrentPassword(), "Secret A");
}

// Things standing at the default catalogue's name that no catalogue can be.
enum class Blocker { Folder, Fifo, LinkLoop };
struct BlockerCase {
    const char* name;
    Blocker blocker;
};
void PrintTo(const BlockerCase& c, std::ostream* out) {
    *out << c.name;
}

class UnopenableDefaultCatalogue : public MisleadingWordsTest,
                                   public ::testing::WithParamInterface<BlockerCase> {};

TEST_P(UnopenableDefaultCatalogue, TheStartNamesItsPath) {
    fs::create_directories(DataFolder());
    switch (GetParam().blocker) {
        case Blocker::Folder:
            fs::create_directories(DatabasePath());
            break;
        case Blocker::Fifo:
            ASSERT_EQ(mkfifo(DatabasePath().c_str(), 0600), 0);
            break;
        case Blocker::LinkLoop:
            fs::create_symlink(DatabasePath(), DatabasePath());
            break;
    }
    Dialogs().expectMessage("Un-Recoverable Error", DatabasePath(), 1);
    StartProgram();
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_FALSE(EZ_ISFORM(kMainForm));
    EXPECT_NE(LastMessage().text.find("Unable to Open the Database!"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Blockers, UnopenableDefaultCatalogue,
                         ::testing::Values(BlockerCase{"folder", Blocker::Folder},
                                           BlockerCase{"fifo", Blocker::Fifo},
                                           BlockerCase{"link_loop", Blocker::LinkLoop}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MisleadingWordsTest, ThreeWrongPasswordsSayWhyBeforeTheProgramEnds) {
    fs::create_directories(DataFolder());
    MakeCatalogue(DatabasePath());
    ASSERT_EQ(slOpen(DatabasePath()), 0);
    ASSERT_EQ(slExeBind("UPDATE system SET pw = ? WHERE ID = 1",
                        {slBuildBindDat(EncodePassword("Right One"))}, "E"),
              0);
    slClose();
    int tries = 0;
    user.whenFormLoaded(kLoginForm, [this, &tries] {
        while (EZ_ISFORM(kLoginForm) && App().loginResult == kLoginWaiting && tries < 5) {
            ++tries;
            user.type(kLoginForm, loginid::kPassword, "Wrong One");
            user.click(kLoginForm, loginid::kLogin);
        }
    });
    Dialogs().expectMessage("Wrong Password", "three times", 1);
    StartProgram();
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(tries, 3);
    EXPECT_FALSE(EZ_ISFORM(kMainForm));
}

TEST_F(MisleadingWordsTest, SaveWithNoLicenceOnThePageSaysThereIsNothingToSave) {
    Start();
    ASSERT_EQ(Slot(mainslot::kShownRecord), 0);
    Dialogs().expectMessage("Nothing to Save", "no licence is on the page", 1);
    PressSave();
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_TRUE(Dialogs().raisedOf(DialogKind::Input).empty()) << "no title is asked for";
    EXPECT_EQ(LicenceCount(), 0);
    EXPECT_NE(Status(2), "Record Saved");
}

// A copy that cannot be made (its numbered name is too long for the file
// system) is told, the record keeps the name it had, and no copy is left.
TEST_F(MisleadingWordsTest, AFailedAttachmentCopyIsNotCalledSavedAndLeavesNoCopy) {
    Start();
    const long long swid = AddTitle("Attached");
    const std::string name = std::string(250, 'n') + ".lic";
    fs::create_directories(FilesFolder());
    fs::create_directories(Root() + "source");
    WriteFile(FilesFolder() + name, "another file of that name");
    WriteFile(Root() + "source/" + name, "the licence file");
    OpenTitle("Attached");
    Dialogs().expectOpenFile(Root() + "source/" + name);
    ASSERT_TRUE(user.click(kMainForm, 160));
    ASSERT_TRUE(user.type(kMainForm, kVersion, "2.0"));
    Dialogs().expectMessage("Error!", "Unable to Copy File", 1);
    PressSave();
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_NE(Status(2), "Record Saved");
    EXPECT_NE(Status(2).find("Not Attached"), std::string::npos) << Status(2);
    EXPECT_EQ(Stored(swid, "LicenseFileName"), "");
    EXPECT_EQ(Stored(swid, "version"), "2.0");
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{name}) << "no copy is left behind";
}

TEST_F(MisleadingWordsTest, TheListCountFollowsLicencesAddedByQuickEntry) {
    Start();
    AddTitle("First");
    ASSERT_EQ(Status(1), "1 Title Found");
    ASSERT_TRUE(user.toolbar(kMainForm, kToolbar + 5));
    ASSERT_TRUE(EZ_ISFORM(kQuickEntryForm));
    for (const char* title : {"Second", "Third"}) {
        ASSERT_TRUE(user.type(kQuickEntryForm, qeid::kTitle, title));
        ASSERT_TRUE(user.click(kQuickEntryForm, qeid::kSave));
    }
    ASSERT_TRUE(EZ_ISFORM(kQuickEntryForm)) << "still open";
    EXPECT_EQ(LicenceCount(), 3);
    EXPECT_EQ(Status(1), "3 Titles Found");
    EXPECT_GE(RowOf("Third"), 0);
}

}  // namespace
