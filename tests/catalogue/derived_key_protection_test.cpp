// The protection by a key derived from the password: what setting a password
// stores (nothing the password can be read back from), the login, a changed
// byte shown as damaged wherever codes are shown, the move of an old-protected
// catalogue, the current password asked before a change, the server password.
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "db/protection_row.h"
#include "mainform/main_form.h"
#include "preferences/preferences_window.h"
#include "protection/code_cipher.h"
#include "protection/derived_key.h"
#include "protection/login.h"
#include "protection/password_session.h"
#include "protection/reencrypt.h"
#include "shell/form_registry.h"
#include "shell/program_reset.h"

namespace {
namespace fs = std::filesystem;
using namespace mainid;

// Menu command id of Preferences; the one below is the export command.
constexpr int kPreferencesMenu = 9105;
constexpr int kExportMenu = 9035;
constexpr const char* kPrefs = kPreferencesForm;
// Parallel to kCodeBoxes: code column i is shown in box i, and the tests index both with the same
// i.
constexpr const char* kCodeColumns[] = {"RegKey", "KeyType1_Value", "KeyType2_Value",
                                        "KeyType3_Value"};
constexpr int kCodeBoxes[] = {kRegKey, kKeyValue1, kKeyValue2, kKeyValue3};

// For example, CodeOf("First", 2) gives "First-CODE-2". The value differs per title and column, so
// a swapped or damaged code cannot pass as another.
std::string CodeOf(const std::string& title, int column) {
    return title + "-CODE-" + std::to_string(column);
}

// Fixture for catalogues protected by a derived key. Its helpers build such a catalogue, restart
// the program with a given login answer and drive the Preferences protection tab.
class DerivedKeyTest : public CatalogueTest {
  protected:
    // A catalogue whose codes are under a key derived from `password`, and the
    // program started on it with that password given at the login.
    void StartDerived(const std::string& password) {
        // The catalogue is built and reenciphered from plain to a key in the next slot before the
        // program runs. The derived keys are wiped after, so the login has to derive the key again
        // from the password.
        fs::create_directories(DataFolder());
        MakeCatalogue(DatabasePath());
        ASSERT_EQ(slOpen(DatabasePath()), 0);
        ProtectionRow row;
        ASSERT_TRUE(MakeDerivedKey(KeySlot::kNext, password, row));
        // 1 is the success result; the protection row is filled in by the call.
        ASSERT_EQ(ReencipherCatalogue("", KeyHandle(KeySlot::kNext), nullptr, &row), 1);
        WipeDerivedKeys();
        slClose();
        AnswerLogins(password);
        StartProgram();
        ASSERT_TRUE(EZ_ISFORM(kMainForm));
    }
    // Resets the login count and answers every login form. If typing, clicking Login or acceptance
    // fails, it clicks Cancel, so a refused password ends the start instead of leaving the form
    // open.
    void AnswerLogins(const std::string& password) {
        logins_ = 0;
        user.whenFormLoaded(kLoginForm, [this, password] {
            ++logins_;
            if (!user.type(kLoginForm, loginid::kPassword, password) ||
                !user.click(kLoginForm, loginid::kLogin) || App().loginResult != kLoginAccepted) {
                user.click(kLoginForm, loginid::kCancel);
            }
        });
    }
    // The program ends and starts again on the same files.
    void Restart(const std::string& password) {
        // The form layer, the database and the program state are reset in this order. Then the key
        // cost, app path and entry points are set again before the next start.
        EZ_RESET();
        slClose();
        ResetProgramState();
        SetNewKeyCost(sodium::LeastKeyCost());
        EZ_SETAPPPATH(ProgramFolder());
        EZ_SETENTRYPOINTS(FormDesign, FormEvents);
        AnswerLogins(password);
        StartProgram();
    }

    // A licence whose four codes are stored as the program stores them now.
    long long AddCoded(const std::string& title) {
        // Under protection each code goes through EncryptCode, otherwise it is stored as typed.
        // Each licence gets category 1 and copy 1.
        Columns columns = {{"title", title}, {"CategoryID", "1"}, {"copy", "1"}};
        for (int i = 0; i < 4; ++i) {
            const std::string code = CodeOf(title, i);
            columns[kCodeColumns[i]] = CurrentPassword().empty() ? code : EncryptCode(code, "");
        }
        return AddLicence(columns);
    }

    // The column name is pasted into the SQL, so only fixed column names are passed.
    static std::string Row(const std::string& column) {
        return slSelStr("SELECT " + column + " FROM system WHERE ID = 1");
    }
    // EXPECT rather than ASSERT: a failed read is recorded, and a default row is returned so the
    // test goes on.
    static ProtectionRow StoredProtection() {
        ProtectionRow row;
        EXPECT_TRUE(ReadProtectionRow(row));
        return row;
    }

    // Tab 1 holds the protection controls that the helpers below use.
    void OpenPreferences() {
        ASSERT_TRUE(user.menu(kMainForm, kPreferencesMenu));
        ASSERT_TRUE(EZ_ISFORM(kPrefs));
        ASSERT_TRUE(user.pick(kPrefs, prefid::kTabs, 1));
    }
    // The password and its confirmation are typed identically, with the Encrypt box checked first.
    void TypeNewPassword(const std::string& password) {
        ASSERT_TRUE(user.check(kPrefs, prefid::kEncrypt, true));
        ASSERT_TRUE(user.type(kPrefs, prefid::kPassword, password));
        ASSERT_TRUE(user.type(kPrefs, prefid::kConfirm, password));
    }
    // The "Required" prompt comes before the "Complete" notice; the queue must match that order.
    void ExpectReencryption() {
        Dialogs().expectMessage("DB (re)Encryption Required", "requires", 1);
        Dialogs().expectMessage("Database (re)Encryption Complete", "Completed Successfully", 1);
    }
    void Save() { ASSERT_TRUE(user.click(kPrefs, prefid::kSave)); }

    // What a stolen file gives away: the stored password must not decode to
    // the password, nor hold it.
    void ExpectNoRecoverablePassword(const std::string& password) {
        // The pw column must not be empty, must not decode to the password and must not contain
        // it. The protection row must hold a salt of kSaltBytes, a derived key and a key check
        // without the password.
        const std::string pw = Row("pw");
        EXPECT_FALSE(pw.empty()) << "older versions must ask for a password";
        EXPECT_NE(DecodePassword(pw), password);
        EXPECT_EQ(pw.find(password), std::string::npos);
        const ProtectionRow row = StoredProtection();
        EXPECT_EQ(row.salt.size(), sodium::kSaltBytes);
        EXPECT_TRUE(row.HasDerivedKey());
        EXPECT_EQ(row.keyCheck.find(password), std::string::npos);
    }

    // Number of login forms shown since the last AnswerLogins.
    int logins_ = 0;
};

// Setting a first password reenciphers all codes under the derived key. It stores nothing that
// reveals the password, and a later start opens only with the exact password.
TEST_F(DerivedKeyTest, ANewPasswordSealsEveryCodeUnderAKeyDerivedFromIt) {
    Start();
    AddCoded("First");
    AddCoded("Second");
    OpenPreferences();
    EXPECT_EQ(user.text(kPrefs, prefid::kProtectionState), ProtectionStateText());
    // Before the password the protection state reads "none".
    EXPECT_NE(ProtectionStateText().find("none"), std::string::npos);
    TypeNewPassword("Secret New");
    ExpectReencryption();
    Dialogs().expectMessage("Saved", "Preferences Have Been Saved", 1);
    Save();
    ASSERT_EQ(Dialogs().pending(), 0u);

    ExpectNoRecoverablePassword("Secret New");
    const ProtectionRow row = StoredProtection();
    // The new key is made with the least cost.
    EXPECT_EQ(row.passes, static_cast<long long>(sodium::LeastKeyCost().passes));
    EXPECT_EQ(row.memoryBytes, static_cast<long long>(sodium::LeastKeyCost().memoryBytes));
    EXPECT_NE(CurrentPassword(), "Secret New") << "the password itself is not kept";
    for (int i = 0; i < 4; ++i) {
        const std::string stored = Stored(1, kCodeColumns[i]);
        const std::string code = CodeOf("First", i);
        // Each sealed code is nonce plus ciphertext plus tag. For "First-CODE-0", 12 characters,
        // that is kNonceBytes + 12 + kTagBytes.
        EXPECT_EQ(stored.size(), sodium::kNonceBytes + code.size() + sodium::kTagBytes);
        EXPECT_EQ(stored.find(code), std::string::npos);
        EXPECT_NE(DecipherText(stored, "Secret New"), code) << "not the old cipher";
    }
    // The list still shows the readable first codes of both licences.
    EXPECT_EQ(ListColumn(3), (std::vector<std::string>{CodeOf("First", 0), CodeOf("Second", 0)}));

    // The next start: a wrong password is refused, the right one opens.
    Restart("Secret new");
    EXPECT_FALSE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(CurrentPassword(), "");
    Restart("Secret New");
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    // The right password needs exactly one login form.
    EXPECT_EQ(logins_, 1);
    EXPECT_EQ(ListColumn(3), (std::vector<std::string>{CodeOf("First", 0), CodeOf("Second", 0)}));
}

// One licence per code column, each with that column's stored bytes changed.
TEST_F(DerivedKeyTest, AChangedByteInAnyCodeColumnIsShownAsDamagedNeverAsAnotherCode) {
    // Each licence gets one code column damaged. The damaged code must show as kDamagedCode in the
    // list, on the page and in the export, and the search must never match it.
    StartDerived("Secret A");
    for (int i = 0; i < 4; ++i) {
        const std::string title = "Changed " + std::to_string(i);
        const long long swid = AddCoded(title);
        std::string stored = Stored(swid, kCodeColumns[i]);
        // Flips the lowest bit of a byte two past the nonce, inside the sealed part.
        stored[sodium::kNonceBytes + 2] = static_cast<char>(stored[sodium::kNonceBytes + 2] ^ 1);
        // The changed bytes go in through a bound parameter, not as SQL text.
        ASSERT_EQ(slExeBind(std::string("UPDATE licenses SET ") + kCodeColumns[i] +
                                " = ? WHERE SWID = " + std::to_string(swid),
                            {slBuildBindDat(stored)}, "E"),
                  0);
    }
    // The database was changed directly, so the list is filled again.
    FillLicenceList();

    // The list shows the first code column.
    EXPECT_EQ(ListColumn(3),
              (std::vector<std::string>{kDamagedCode, CodeOf("Changed 1", 0),
                                        CodeOf("Changed 2", 0), CodeOf("Changed 3", 0)}));
    // The page shows each column's code, the changed one as damaged.
    for (int i = 0; i < 4; ++i) {
        const std::string title = "Changed " + std::to_string(i);
        SCOPED_TRACE(title);
        OpenTitle(title);
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(Text(kCodeBoxes[column]),
                      column == i ? std::string(kDamagedCode) : CodeOf(title, column));
        }
    }
    // The search finds the codes that can be read, and no damaged one.
    ASSERT_TRUE(user.pick(kMainForm, kTabs, 0));
    // Column 2 of "Changed 2" is the damaged one, so its code finds nothing. Column 3 is intact
    // and finds the licence.
    ASSERT_TRUE(user.type(kMainForm, kSearchText, CodeOf("Changed 2", 2)));
    ASSERT_TRUE(user.click(kMainForm, kSearchButton));
    EXPECT_EQ(ListColumn(0), (std::vector<std::string>{}));
    ASSERT_TRUE(user.type(kMainForm, kSearchText, CodeOf("Changed 2", 3)));
    ASSERT_TRUE(user.click(kMainForm, kSearchButton));
    EXPECT_EQ(ListColumn(0), (std::vector<std::string>{"Changed 2"}));
    // Empties the search box and fills the list again, so the export below starts from the full
    // list.
    ASSERT_TRUE(user.type(kMainForm, kSearchText, ""));
    FillLicenceList();

    // The export writes the damaged ones as damaged.
    const std::string target = Root() + "out.csv";
    // The export warns about plain text, asks for the password and then for a file path, in that
    // order.
    Dialogs().expectMessage("Export Licences", "plain text", 1);
    Dialogs().expectInput("Secret A");
    Dialogs().expectSaveFile(target);
    ASSERT_TRUE(user.menu(kMainForm, kExportMenu));
    ASSERT_EQ(Dialogs().pending(), 0u);
    const std::string csv = ReadFile(target);
    std::size_t damaged = 0;
    // Counts every occurrence; four means each damaged column was written as damaged.
    for (std::size_t at = csv.find(kDamagedCode); at != std::string::npos;
         at = csv.find(kDamagedCode, at + 1)) {
        ++damaged;
    }
    EXPECT_EQ(damaged, 4u) << csv;
    // In "Changed 0" only column 0 is damaged, so column 1 is written and column 0 is not.
    EXPECT_NE(csv.find(CodeOf("Changed 0", 1)), std::string::npos) << csv;
    EXPECT_EQ(csv.find(CodeOf("Changed 0", 0)), std::string::npos) << csv;
}

// A catalogue under the old protection logs in as before. One click moves it to the derived key,
// and the move button is disabled afterwards.
TEST_F(DerivedKeyTest, AnOldCatalogueLogsInAndMovesToTheNewProtectionInOneStep) {
    Start("Old Secret");
    AddCoded("First");
    AddCoded("Second");
    const std::string oldPw = Row("pw");
    OpenPreferences();
    // Before the move the state reads "old" and the move button is enabled.
    EXPECT_NE(user.text(kPrefs, prefid::kProtectionState).find("old"), std::string::npos);
    EXPECT_TRUE(EZ_ISENABLED(kPrefs, prefid::kMoveProtection));
    Dialogs().expectMessage("Move to the New Protection", "Older versions", 1);
    Dialogs().expectMessage("Database (re)Encryption Complete", "Completed Successfully", 1);
    ASSERT_TRUE(user.click(kPrefs, prefid::kMoveProtection));
    ASSERT_EQ(Dialogs().pending(), 0u);

    ExpectNoRecoverablePassword("Old Secret");
    // The move rewrites the stored pw.
    EXPECT_NE(Row("pw"), oldPw);
    EXPECT_NE(user.text(kPrefs, prefid::kProtectionState).find("new"), std::string::npos);
    EXPECT_FALSE(EZ_ISENABLED(kPrefs, prefid::kMoveProtection));
    for (int i = 0; i < 4; ++i) {
        // The old cipher no longer opens the codes, while the current password does.
        EXPECT_NE(DecipherText(Stored(1, kCodeColumns[i]), "Old Secret"), CodeOf("First", i));
        EXPECT_EQ(DecipherText(Stored(1, kCodeColumns[i]), CurrentPassword()), CodeOf("First", i));
    }
    ASSERT_TRUE(user.closeWindow(kPrefs));
    EXPECT_EQ(ListColumn(3), (std::vector<std::string>{CodeOf("First", 0), CodeOf("Second", 0)}));

    // After the move the old password still logs in and opens the codes.
    Restart("Old Secret");
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(ListColumn(3), (std::vector<std::string>{CodeOf("First", 0), CodeOf("Second", 0)}));
}

// Both a change and a removal ask for the current password. A wrong answer or a cancel must leave
// the codes, the salt and the Preferences window as they were.
TEST_F(DerivedKeyTest, AChangeOrRemovalAsksForTheCurrentPasswordAndAWrongOneChangesNothing) {
    StartDerived("Secret A");
    AddCoded("First");
    const std::string codeBefore = Stored(1, "RegKey");
    const std::string saltBefore = StoredProtection().salt;
    const struct {
        const char* name;
        const char* current;  // nullptr: the box is cancelled
        bool remove;
    } refused[] = {
        {"change, wrong current password", "Secret a", false},
        {"change, cancelled", nullptr, false},
        {"removal, wrong current password", "Secret B", true},
    };
    // The window is closed at the end of each case, so the next case opens Preferences fresh.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        OpenPreferences();
        if (c.remove) {
            ASSERT_TRUE(user.check(kPrefs, prefid::kEncrypt, false));
        } else {
            TypeNewPassword("Secret B");
        }
        if (c.current == nullptr) {
            Dialogs().expectInputCancel();
        } else {
            Dialogs().expectInput(c.current);
            Dialogs().expectMessage("Incorrect Password", "not correct", 1);
        }
        Save();
        EXPECT_EQ(Dialogs().pending(), 0u);
        EXPECT_TRUE(EZ_ISFORM(kPrefs));
        EXPECT_EQ(Stored(1, "RegKey"), codeBefore);
        EXPECT_EQ(StoredProtection().salt, saltBefore);
        ASSERT_TRUE(user.closeWindow(kPrefs));
    }

    // The right one: the codes move to a key of the new password (new salt).
    OpenPreferences();
    // Typing the right current password reenciphers the codes under a key of "Secret B" with a new
    // salt.
    TypeNewPassword("Secret B");
    Dialogs().expectInput("Secret A");
    ExpectReencryption();
    Dialogs().expectMessage("Saved", "Preferences Have Been Saved", 1);
    Save();
    ASSERT_EQ(Dialogs().pending(), 0u);
    EXPECT_NE(StoredProtection().salt, saltBefore);
    ExpectNoRecoverablePassword("Secret B");
    EXPECT_EQ(ListColumn(3), (std::vector<std::string>{CodeOf("First", 0)}));
    Restart("Secret B");
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(ListColumn(3), (std::vector<std::string>{CodeOf("First", 0)}));

    // Removal with the right one: plain codes, no key, no login.
    OpenPreferences();
    // Unchecking Encrypt with the right password stores the codes plain, clears pw and the key,
    // and removes the login.
    ASSERT_TRUE(user.check(kPrefs, prefid::kEncrypt, false));
    Dialogs().expectInput("Secret B");
    ExpectReencryption();
    Dialogs().expectMessage("Saved", "Preferences Have Been Saved", 1);
    Save();
    ASSERT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(Row("pw"), "");
    EXPECT_FALSE(StoredProtection().HasDerivedKey());
    EXPECT_EQ(Stored(1, "RegKey"), CodeOf("First", 0));
    Restart("");
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    // With no password, no login form is shown.
    EXPECT_EQ(logins_, 0);
}

// While a key exists, the server password is stored sealed and shown in the window as typed.
// Removing the key stores it as typed.
TEST_F(DerivedKeyTest, TheServerPasswordIsSealedWhileTheCatalogueHasAKey) {
    StartDerived("Secret A");
    const std::string serverPassword = "server-Pass-77";
    OpenPreferences();
    ASSERT_TRUE(user.pick(kPrefs, prefid::kTabs, 2));
    ASSERT_TRUE(user.type(kPrefs, prefid::kServerPassword, serverPassword));
    Dialogs().expectMessage("Saved", "Preferences Have Been Saved", 1);
    Save();
    const std::string stored = Row("ServerPW");
    EXPECT_EQ(stored.find(serverPassword), std::string::npos);
    // Sealed like the codes: nonce plus the password's length plus tag.
    EXPECT_EQ(stored.size(), sodium::kNonceBytes + serverPassword.size() + sodium::kTagBytes);
    OpenPreferences();
    EXPECT_EQ(user.text(kPrefs, prefid::kServerPassword), serverPassword);

    // Removing the password stores it as typed again.
    ASSERT_TRUE(user.check(kPrefs, prefid::kEncrypt, false));
    Dialogs().expectInput("Secret A");
    ExpectReencryption();
    Dialogs().expectMessage("Saved", "Preferences Have Been Saved", 1);
    Save();
    ASSERT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(Row("ServerPW"), serverPassword);
}

}  // namespace
