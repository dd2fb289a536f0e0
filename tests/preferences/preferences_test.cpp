// The Preferences window on a started program: what it shows, the settings row
// it writes, and the password it sets, changes or removes with every code.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../protection/hex.h"
#include "catalogue/catalogue_fixture.h"
#include "preferences/preferences_window.h"
#include "protection/code_cipher.h"
#include "protection/login.h"
#include "protection/reencrypt.h"
#include "shell/form_registry.h"
#include "shell/program_reset.h"
#include "ui/ez_automation.h"

namespace fs = std::filesystem;

namespace {

// Menu command sent to the main window to open Preferences; PreferencesNeedAnOpenCatalogue sends
// it with no catalogue open and expects no window.
constexpr int kPreferencesMenu = 9105;
constexpr const char* kPrefs = kPreferencesForm;
// Four distinct plain codes, one for each entry of kCodeColumns at the same index; every check
// compares column i against kCodes[i], so both arrays must keep this order and a length of four.
const std::string kCodes[] = {"AAAA-PLAIN-1111", "BBBB-PLAIN-2222", "CCCC-PLAIN-3333",
                              "DDDD-PLAIN-4444"};
constexpr const char* kCodeColumns[] = {"RegKey", "KeyType1_Value", "KeyType2_Value",
                                        "KeyType3_Value"};

// Adds helpers that drive the Preferences window through `user`. The Expect helpers only queue
// answers to dialogs, so each must be called before the Save or click that raises those dialogs;
// the pending() checks after Save then show that every queued answer was used.
class PreferencesTest : public CatalogueTest {
  protected:
    // An ASSERT inside a void helper ends only this helper, not the calling test, so a test may go
    // on after a failed open.
    void OpenPreferences() {
        ASSERT_TRUE(user.menu(kMainForm, kPreferencesMenu));
        ASSERT_TRUE(EZ_ISFORM(kPrefs));
    }
    // The window opens on tab 1, as EZ_GETTAB reports it, so tabs are counted from 1 here while
    // pick is given tab - 1.
    void ShowTab(int tab) { ASSERT_TRUE(user.pick(kPrefs, prefid::kTabs, tab - 1)); }

    // Reads one column of the single settings row with ID 1, or any SQL expression over it; for
    // example, the expression "StartMin || AutoSave || BingOnCopy || AutoNote || ShowTips ||
    // useassets" gives one string such as "101001". The text is pasted into the statement, so only
    // fixed names from the test belong here.
    static std::string Row(const std::string& column) {
        return slSelStr("SELECT " + column + " FROM system WHERE ID = 1");
    }

    // A licence with all four codes, stored under the current password.
    long long AddCodedLicence(const std::string& title) {
        Columns columns = {{"title", title}, {"CategoryID", "1"}, {"copy", "1"}};
        for (int i = 0; i < 4; ++i) {
            // Each code is enciphered with the password the program holds at that moment, or
            // stored as typed when none is set, so the licence matches what the program would
            // write under that password.
            columns[kCodeColumns[i]] =
                CurrentPassword().empty() ? kCodes[i] : EncipherText(kCodes[i], CurrentPassword());
        }
        return AddLicence(columns);
    }

    // Every code of every licence under `key` (plain when empty).
    void ExpectCodesUnder(const std::string& key) {
        // A free set number is taken so that walking the licences does not disturb any result set
        // that is already open.
        const int set = slGetUnusedSetNumber();
        ASSERT_EQ(slSel("SELECT * FROM licenses", set, "E"), 0);
        int rows = 0;
        while (slGetRow(set)) {
            ++rows;
            for (int i = 0; i < 4; ++i) {
                const std::string stored = slFN(kCodeColumns[i], set);
                // With an empty key the stored text must equal the plain code; otherwise
                // deciphering with `key` must give it back, so a code left plain or enciphered
                // under another password fails here.
                EXPECT_EQ(key.empty() ? stored : DecipherText(stored, key), kCodes[i]);
            }
        }
        slCloseSet(set);
        // Without at least one licence the loop would check nothing and pass.
        EXPECT_GT(rows, 0);
    }

    // Sets box 230 and 235 on the Preferences tab.
    void TypePassword(const std::string& password, const std::string& confirm) {
        // The password boxes are on tab 2, so that tab is shown before typing.
        ShowTab(2);
        ASSERT_TRUE(user.type(kPrefs, prefid::kPassword, password));
        ASSERT_TRUE(user.type(kPrefs, prefid::kConfirm, confirm));
    }

    // Queues the answer to the question that all records be updated. An answer of 1 accepts, and
    // then the completion message is queued as well; any other answer, such as 0, queues only the
    // question, because no pass follows.
    void ExpectReencryption(int answer = 1) {
        Dialogs().expectMessage("DB (re)Encryption Required",
                                "requires|that all existing records be updated", answer);
        if (answer == 1) {
            Dialogs().expectMessage("Database (re)Encryption Complete",
                                    "The DB Encryption Completed Successfully", 1);
        }
    }
    // The old protection, kept by choice: `pw` and codes as older versions
    // store them.
    void KeepOldProtection() {
        ShowTab(2);
        // In the tests that set or change a password, this box is ticked before the password is
        // typed.
        ASSERT_TRUE(user.check(kPrefs, prefid::kKeepOldProtection, true));
    }
    // A change or removal first asks for the current password.
    void ExpectCurrentPassword(const std::string& typed) { Dialogs().expectInput(typed); }

    void ExpectSaved() { Dialogs().expectMessage("Saved", "Preferences Have Been Saved", 1); }
    // Every dialog this click raises must already be queued.
    void Save() { ASSERT_TRUE(user.click(kPrefs, prefid::kSave)); }

    // The program ends and starts again on the same files; a login is
    // answered with `password`.
    void Restart(const std::string& password = "") {
        // A shutdown and a fresh start in order: the UI is reset, the database is closed, program
        // state is cleared, and the path and entry points are set before StartProgram. The new
        // start must then read settings and password from the files, not from memory.
        EZ_RESET();
        slClose();
        ResetProgramState();
        EZ_SETAPPPATH(ProgramFolder());
        EZ_SETENTRYPOINTS(FormDesign, FormEvents);
        // logins_ counts only the login windows of this start, so it is zeroed before
        // StartProgram.
        logins_ = 0;
        // The handler is registered before the start so that it is in place when the login window
        // loads; if typing or Login fails it clicks Cancel, so the start never waits on an open
        // login.
        user.whenFormLoaded(kLoginForm, [this, password] {
            ++logins_;
            if (!user.type(kLoginForm, loginid::kPassword, password) ||
                !user.click(kLoginForm, loginid::kLogin)) {
                user.click(kLoginForm, loginid::kCancel);
            }
        });
        StartProgram();
    }
    // Login windows loaded since the last Restart; 0 means that start asked for no password.
    int logins_ = 0;
};

TEST_F(PreferencesTest, TheWindowOpensOnTheCodeListsWithItsThreeTabs) {
    Start();
    OpenPreferences();
    EXPECT_EQ(user.text(kPrefs, 0), "Program Preferences");
    // Tab 1 holds the code lists, tab 2 the program options and tab 3 the server settings; only
    // the controls of the shown tab are visible.
    EXPECT_EQ(EZ_GETTAB(kPrefs, prefid::kTabs), 1);
    EXPECT_TRUE(EZ_ISVISIBLE(kPrefs, prefid::kKeyCodeList));
    EXPECT_FALSE(EZ_ISVISIBLE(kPrefs, prefid::kStartMin));
    EXPECT_FALSE(EZ_ISVISIBLE(kPrefs, prefid::kServerName));
    ShowTab(2);
    EXPECT_TRUE(EZ_ISVISIBLE(kPrefs, prefid::kStartMin));
    EXPECT_FALSE(EZ_ISVISIBLE(kPrefs, prefid::kKeyCodeList));
    ShowTab(3);
    EXPECT_TRUE(EZ_ISVISIBLE(kPrefs, prefid::kServerName));
    EXPECT_TRUE(EZ_ISVISIBLE(kPrefs, prefid::kSave));
    EXPECT_EQ(user.text(kPrefs, prefid::kTitle), "Program Settings and Options");
    EXPECT_EQ(user.text(kPrefs, prefid::kPort), "0");  // the row's port, loaded
}

TEST_F(PreferencesTest, ControlsCarryTheirCaptionsAndTooltips) {
    Start();
    OpenPreferences();
    const std::pair<int, const char*> captions[] = {
        {prefid::kStartMin, "Start Minimize"},
        {prefid::kAutoNote, "Add 'Created on' Comment to Quick Add Entries"},
        {prefid::kFilesInFolder, "Save Registration and Install Files in a Folder"},
        {prefid::kFolderFrame, " Local Database Folder Location"},
        {prefid::kEncrypt, "Encrypt Reg Codes"},
        {prefid::kForgetNote,
         "NOTE: If you forget your password, there is NO way to recover the encrypted data."},
        {prefid::kUseAssets, "Include the Asset Tracking Module"},
        {prefid::kPortLabel, "TCP Port#"},
        {prefid::kDeviceLabel, "Device IDs (For Assigning Licenses)"},
    };
    // Each failure is tagged with the control id, so a wrong caption points to its control.
    for (const auto& [id, caption] : captions) {
        EXPECT_EQ(user.text(kPrefs, id), caption) << id;
    }
    const std::pair<int, const char*> tips[] = {
        {prefid::kSave, "Save and Exit"},
        {prefid::kReset, "Reset All to Default Values"},
        {prefid::kStartMin, "Send to Tray on Start-up"},
        {prefid::kDbFolder, "Default Location of Local Dataase File"},
        {prefid::kPassword, "Please use mix-case, numbers, and special characters"},
        {prefid::kConfirm, "Must match the Password Exactly"},
        {prefid::kHelp, "More Info"},
        {prefid::kTestConnection, "Test Connection"},
        {prefid::kDeviceDelete, "Delete Device ID"},
        {prefid::kUseAssets, "Include extra tables to assign licenses to devices"},
    };
    for (const auto& [id, tip] : tips) {
        // PreferencesTooltip reads the tooltip by id without showing a tab; the two checks below
        // use user.tooltip after tab 2 is shown, and kBeepOnCopy has no tooltip, so its text is
        // empty.
        EXPECT_EQ(PreferencesTooltip(id), tip) << id;
    }
    ShowTab(2);
    EXPECT_EQ(user.tooltip(kPrefs, prefid::kAutoSave), "Do not prompt to save changes");
    EXPECT_EQ(user.tooltip(kPrefs, prefid::kBeepOnCopy), "");
}

TEST_F(PreferencesTest, EverySettingSurvivesTheSaveWithQuotesAndOtherScripts) {
    Start();
    OpenPreferences();
    ShowTab(2);
    // Quotes, a semicolon with SQL words, and non-ASCII letters must come back byte for byte from
    // the row, which shows the values reach the UPDATE intact and do not break or change it.
    const std::pair<int, std::string> texts[] = {
        {prefid::kDbFolder, "/home/zoë/it's \"mine\"/Datenbänke"},
        {prefid::kDefaultEmail, "o'brien@例え.jp"},
        {prefid::kDefaultName, "Zoë \"Zed\" O'Brien; DROP TABLE system"},
    };
    for (const auto& [id, text] : texts) {
        ASSERT_TRUE(user.type(kPrefs, id, text));
    }
    // In order StartMin, AutoSave, BingOnCopy, AutoNote, ShowTips, and then useassets on tab 3,
    // these give the 1, 0, 1, 0, 0, 1 that the row check concatenates to "101001".
    const std::pair<int, bool> checks[] = {
        {prefid::kStartMin, true},  {prefid::kAutoSave, false}, {prefid::kBeepOnCopy, true},
        {prefid::kAutoNote, false}, {prefid::kShowTips, false},
    };
    for (const auto& [id, on] : checks) {
        ASSERT_TRUE(user.check(kPrefs, id, on));
    }
    ShowTab(3);
    ASSERT_TRUE(user.type(kPrefs, prefid::kServerName, "serveur-ü.example"));
    ASSERT_TRUE(user.type(kPrefs, prefid::kLoginId, "ad'min"));
    ASSERT_TRUE(user.type(kPrefs, prefid::kServerPassword, "pa\"ss'wörd"));
    ASSERT_TRUE(user.type(kPrefs, prefid::kPort, "8443"));
    ASSERT_TRUE(user.check(kPrefs, prefid::kUseAssets, true));
    ExpectSaved();
    Save();
    // A save that succeeds closes the window.
    EXPECT_FALSE(EZ_ISFORM(kPrefs));

    EXPECT_EQ(Row("dbFolder"), texts[0].second);
    EXPECT_EQ(Row("Dflt_Email"), texts[1].second);
    EXPECT_EQ(Row("Dflt_Name"), texts[2].second);
    EXPECT_EQ(Row("StartMin || AutoSave || BingOnCopy || AutoNote || ShowTips || useassets"),
              "101001");
    EXPECT_EQ(Row("ServerName"), "serveur-ü.example");
    EXPECT_EQ(Row("LoginID"), "ad'min");
    EXPECT_EQ(Row("ServerPW"), "pa\"ss'wörd");
    EXPECT_EQ(Row("PORT"), "8443");
    // No password was set, so pw stays empty.
    EXPECT_EQ(Row("pw"), "");
    // The program goes by the new settings at once.
    EXPECT_EQ(App().settings.AutoSave, 0);
    EXPECT_EQ(App().settings.Dflt_Name, texts[2].second);
    // ShowTips was cleared, so the main window's tip box is empty right after the save.
    EXPECT_EQ(Text(mainid::kTipBox), "");

    // Opened again, the window loads the saved values, quotes and all.
    OpenPreferences();
    EXPECT_EQ(user.text(kPrefs, prefid::kDefaultName), texts[2].second);
    EXPECT_EQ(user.text(kPrefs, prefid::kDbFolder), texts[0].second);
    EXPECT_EQ(user.text(kPrefs, prefid::kServerPassword), "pa\"ss'wörd");
    EXPECT_EQ(user.text(kPrefs, prefid::kPort), "8443");
    EXPECT_TRUE(EZ_GETCHECK(kPrefs, prefid::kBeepOnCopy));
    EXPECT_FALSE(EZ_GETCHECK(kPrefs, prefid::kAutoNote));
    EXPECT_TRUE(EZ_GETCHECK(kPrefs, prefid::kUseAssets));

    // And after the next start, from the file.
    ASSERT_TRUE(user.closeWindow(kPrefs));
    // Without a password the restart needs no login answer; the email and the port are read from
    // the file, with the port as the number 8443.
    Restart();
    EXPECT_EQ(App().settings.Dflt_Email, texts[1].second);
    EXPECT_EQ(App().settings.Port, 8443);
}

TEST_F(PreferencesTest, APortThatIsNoNumberIsStoredAsZero) {
    Start();
    OpenPreferences();
    ShowTab(3);
    // "abc" has no numeric value, so the row gets 0, the same port a fresh catalogue shows.
    ASSERT_TRUE(user.type(kPrefs, prefid::kPort, "abc"));
    ExpectSaved();
    Save();
    EXPECT_EQ(Row("PORT"), "0");
}

TEST_F(PreferencesTest, TheFolderPickerFillsTheFolderBoxAndItsCancelKeepsIt) {
    Start();
    OpenPreferences();
    ShowTab(2);
    ASSERT_TRUE(user.type(kPrefs, prefid::kDbFolder, "/kept/folder"));
    // An empty answer stands for a cancelled picker, and the box keeps the folder that was typed.
    Dialogs().expectFolder("");
    ASSERT_TRUE(user.click(kPrefs, prefid::kBrowseFolder));
    EXPECT_EQ(user.text(kPrefs, prefid::kDbFolder), "/kept/folder");
    Dialogs().expectFolder("/chosen/folder");
    ASSERT_TRUE(user.click(kPrefs, prefid::kBrowseFolder));
    EXPECT_EQ(user.text(kPrefs, prefid::kDbFolder), "/chosen/folder");
    // Both clicks raised a picker. It has its own title and opens in the program's data folder,
    // not in the folder typed in the box.
    const auto pickers = Dialogs().raisedOf(DialogKind::Folder);
    ASSERT_EQ(pickers.size(), 2u);
    EXPECT_EQ(pickers[0].title, "Folder Locations for Databases");
    EXPECT_EQ(pickers[0].folder, App().dataFolder);
}

TEST_F(PreferencesTest, PasswordBoxesFollowTheCheckBox) {
    Start();
    OpenPreferences();
    ShowTab(2);
    // A catalogue without a password opens with the box cleared and both password boxes disabled.
    EXPECT_FALSE(EZ_GETCHECK(kPrefs, prefid::kEncrypt));
    EXPECT_FALSE(EZ_ISENABLED(kPrefs, prefid::kPassword));
    EXPECT_FALSE(EZ_ISENABLED(kPrefs, prefid::kConfirm));
    ASSERT_TRUE(user.check(kPrefs, prefid::kEncrypt, true));
    EXPECT_TRUE(EZ_ISENABLED(kPrefs, prefid::kPassword));
    EXPECT_TRUE(EZ_ISENABLED(kPrefs, prefid::kConfirm));
    // Ticking the box also moves the focus into the password box.
    EXPECT_EQ(EZ_GETFOCUS(kPrefs), prefid::kPassword);
    ASSERT_TRUE(user.check(kPrefs, prefid::kEncrypt, false));
    EXPECT_FALSE(EZ_ISENABLED(kPrefs, prefid::kPassword));
}

TEST_F(PreferencesTest, LeavingTheConfirmBoxChecksBothRules) {
    Start();
    OpenPreferences();
    ShowTab(2);
    ASSERT_TRUE(user.check(kPrefs, prefid::kEncrypt, true));
    ASSERT_TRUE(user.type(kPrefs, prefid::kPassword, "abcdef"));
    ASSERT_TRUE(user.type(kPrefs, prefid::kConfirm, "abcdeF"));
    // Queued before the confirm box is left, since leaving it is what runs the check.
    Dialogs().expectMessage("Incorrect Passwords", "Your Passwords do not match", 1);
    ASSERT_TRUE(user.leave(kPrefs, prefid::kConfirm));
    // After a mismatch the focus stays in the confirm box, so that it can be corrected.
    EXPECT_EQ(EZ_GETFOCUS(kPrefs), prefid::kConfirm);
    // Mended, the boxes pass; then both are made too short.
    ASSERT_TRUE(user.type(kPrefs, prefid::kConfirm, "abcdef"));
    ASSERT_TRUE(user.type(kPrefs, prefid::kPassword, "abcd"));
    ASSERT_TRUE(user.type(kPrefs, prefid::kConfirm, "abcd"));
    // The boxes now match, but "abcd" has 4 characters and the minimum is 5; this time the focus
    // goes back to the password box.
    Dialogs().expectMessage("Password to Short", "Passwords must be at least 5 characters long", 1);
    ASSERT_TRUE(user.leave(kPrefs, prefid::kConfirm));
    EXPECT_EQ(EZ_GETFOCUS(kPrefs), prefid::kPassword);
    // Exactly the two queued messages were raised, so the matching "abcdef" pair in between raised
    // none.
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(Dialogs().raisedOf(DialogKind::Message).size(), 2u);
}

TEST_F(PreferencesTest, SettingAPasswordEnciphersEveryCodeAndStoresThePassword) {
    Start();
    AddCodedLicence("First");
    AddCodedLicence("Second");
    OpenPreferences();
    // Runs when the encryption window loads, so the checks see the main and Preferences windows
    // disabled while the pass is under way.
    user.whenFormLoaded(kChangeEncryptionForm, [this] {
        EXPECT_EQ(user.text(kChangeEncryptionForm, 0), "Change DB Encryption");
        EXPECT_EQ(user.text(kChangeEncryptionForm, changeencryptionid::kCaption),
                  "Changing Encryption Data with New Password");
        // The other windows take no input during the pass.
        EXPECT_FALSE(EZ_ISENABLED(kMainForm, 0));
        EXPECT_FALSE(EZ_ISENABLED(kPrefs, 0));
    });
    // The old protection is kept before the box is ticked, so pw is stored the way the stored hex
    // below expects.
    KeepOldProtection();
    ASSERT_TRUE(user.check(kPrefs, prefid::kEncrypt, true));
    TypePassword("secret1", "secret1");
    ExpectReencryption();
    ExpectSaved();
    Save();
    EXPECT_FALSE(EZ_ISFORM(kPrefs));
    EXPECT_FALSE(EZ_ISFORM(kChangeEncryptionForm));
    EXPECT_TRUE(EZ_ISENABLED(kMainForm, 0));
    // The stored password of a known password never changes: catalogues of
    // earlier builds must still open.
    EXPECT_EQ(ToHex(Row("pw")), "9141735BA1BFF9");
    // After the save the program holds the new plain password.
    EXPECT_EQ(CurrentPassword(), "secret1");
    ExpectCodesUnder("secret1");
    // The list shows the codes as they are.
    EXPECT_EQ(ListColumn(3), (std::vector<std::string>{kCodes[0], kCodes[0]}));

    // None of the plain codes is left in the file or a journal.
    slClose();
    std::string bytes = ReadFile(DatabasePath());
    if (fs::exists(DatabasePath() + "-journal")) {
        bytes += ReadFile(DatabasePath() + "-journal");
    }
    for (const std::string& code : kCodes) {
        EXPECT_EQ(bytes.find(code), std::string::npos) << code;
    }
    ASSERT_EQ(slOpen(DatabasePath()), 0);

    // The next start asks for it.
    Restart("secret1");
    // One login window loaded and was answered with the password.
    EXPECT_EQ(logins_, 1);
    EXPECT_EQ(ListColumn(3), (std::vector<std::string>{kCodes[0], kCodes[0]}));
}

TEST_F(PreferencesTest, TheUntouchedPlaceholderChangesNeitherCodesNorPassword) {
    Start("Secret A");
    AddCodedLicence("First");
    const std::string codeBefore = Stored(1, "RegKey");
    OpenPreferences();
    ShowTab(2);
    EXPECT_TRUE(EZ_GETCHECK(kPrefs, prefid::kEncrypt));
    // With a password set, the box shows kPasswordPlaceholder rather than the password and the
    // confirm box is empty; a save that leaves the placeholder as it is keeps pw and every code
    // unchanged.
    EXPECT_EQ(user.text(kPrefs, prefid::kPassword), kPasswordPlaceholder);
    EXPECT_EQ(user.text(kPrefs, prefid::kConfirm), "");
    ASSERT_TRUE(user.type(kPrefs, prefid::kDefaultName, "Someone"));
    ExpectSaved();
    Save();
    EXPECT_EQ(Row("pw"), EncodePassword("Secret A"));
    EXPECT_EQ(Stored(1, "RegKey"), codeBefore);
    EXPECT_EQ(Row("Dflt_Name"), "Someone");
    EXPECT_EQ(CurrentPassword(), "Secret A");
}

TEST_F(PreferencesTest, ChangingThePasswordMovesEveryCodeToTheNewOne) {
    Start("Secret A");
    AddCodedLicence("First");
    AddCodedLicence("Second");
    OpenPreferences();
    KeepOldProtection();
    TypePassword("Secret B", "Secret B");
    // A change asks for the current password first, and the queued answer is the right one,
    // "Secret A".
    ExpectCurrentPassword("Secret A");
    ExpectReencryption();
    ExpectSaved();
    Save();
    EXPECT_EQ(Row("pw"), EncodePassword("Secret B"));
    ExpectCodesUnder("Secret B");
    // The old password no longer gives back the code, so no code was left under it.
    EXPECT_NE(DecipherText(Stored(1, "RegKey"), "Secret A"), kCodes[0]);
    EXPECT_EQ(ListColumn(3), (std::vector<std::string>{kCodes[0], kCodes[0]}));
}

TEST_F(PreferencesTest, ClearingTheCheckBoxDeciphersEveryCodeAndTheNextStartHasNoLogin) {
    Start("Secret A");
    AddCodedLicence("First");
    OpenPreferences();
    ShowTab(2);
    // Clearing the box alone starts the removal; no new password is typed.
    ASSERT_TRUE(user.check(kPrefs, prefid::kEncrypt, false));
    ExpectCurrentPassword("Secret A");
    ExpectReencryption();
    ExpectSaved();
    Save();
    EXPECT_EQ(Row("pw"), "");
    EXPECT_EQ(CurrentPassword(), "");
    ExpectCodesUnder("");
    Restart();
    EXPECT_TRUE(EZ_ISFORM(kMainForm));
    // With pw empty the start goes straight to the main window.
    EXPECT_EQ(logins_, 0);
}

TEST_F(PreferencesTest, DecliningTheReencryptionWritesNothing) {
    Start("Secret A");
    AddCodedLicence("First");
    const std::string codeBefore = Stored(1, "RegKey");
    OpenPreferences();
    TypePassword("Secret B", "Secret B");
    ASSERT_TRUE(user.type(kPrefs, prefid::kDefaultName, "Not Written"));
    ExpectCurrentPassword("Secret A");
    // Declining answers 0: no pass runs, no Saved message follows, and the window stays open.
    ExpectReencryption(0);
    Save();
    EXPECT_TRUE(EZ_ISFORM(kPrefs));
    EXPECT_EQ(Row("pw"), EncodePassword("Secret A"));
    // The default name typed in the same save is not written either, because the whole save stops
    // at the declined question.
    EXPECT_EQ(Row("Dflt_Name"), "");
    EXPECT_EQ(Stored(1, "RegKey"), codeBefore);
    EXPECT_EQ(CurrentPassword(), "Secret A");
}

// One attempt to save a new password: the typed and confirm texts, whether the save goes through,
// and otherwise the title of the message that refuses it.
struct PasswordAtSave {
    const char* typed;
    const char* confirm;
    bool accepted;
    const char* refusal;  // title of the message when refused
};

TEST_F(PreferencesTest, PasswordRulesAtSave) {
    // The length rule counts characters, not bytes, so the accented four-letter password is still
    // too short.
    const PasswordAtSave cases[] = {
        {"abcd", "abcd", false, "Password to Short"},
        {"äöüß", "äöüß", false, "Password to Short"},  // four characters, eight bytes
        {"abcde", "abcdX", false, "Incorrect Passwords"},
        {"abcde", "abcde", true, ""},
    };
    Start();
    AddCodedLicence("First");
    // The cases run in order on one catalogue. Each refused case leaves pw empty and the codes
    // plain, so the accepted last case starts from a catalogue with no password.
    for (const PasswordAtSave& c : cases) {
        SCOPED_TRACE(c.typed);
        OpenPreferences();
        KeepOldProtection();
        ASSERT_TRUE(user.check(kPrefs, prefid::kEncrypt, true));
        ASSERT_TRUE(user.type(kPrefs, prefid::kPassword, c.typed));
        // The confirm box is filled without leaving it, so only the save checks.
        ASSERT_TRUE(EZ_SIMTYPE(kPrefs, prefid::kConfirm, c.confirm));
        if (c.accepted) {
            ExpectReencryption();
            ExpectSaved();
        } else {
            // Only the refusal is queued; neither the re-encryption question nor Saved may follow
            // it.
            Dialogs().expectMessage(c.refusal, 1);
        }
        Save();
        EXPECT_EQ(Dialogs().pending(), 0u);
        if (c.accepted) {
            EXPECT_EQ(Row("pw"), EncodePassword(c.typed));
            ExpectCodesUnder(c.typed);
        } else {
            EXPECT_EQ(Row("pw"), "");
            ExpectCodesUnder("");
            // A refused save leaves the window open, so it is closed before the next case opens it
            // again.
            ASSERT_TRUE(user.closeWindow(kPrefs));
        }
    }
}

TEST_F(PreferencesTest, AFailedReencryptionIsToldAndChangesNothing) {
    Start("Secret A");
    AddCodedLicence("First");
    AddCodedLicence("Second");
    // The trigger aborts every update of the licence with SWID 2, so the pass fails part way
    // through the licences; the checks below show that every code is still under "Secret A".
    slExe(
        "CREATE TRIGGER refused BEFORE UPDATE ON licenses WHEN old.SWID = 2 BEGIN "
        "SELECT RAISE(ABORT, 'refused'); END;");
    OpenPreferences();
    TypePassword("Secret B", "Secret B");
    ExpectCurrentPassword("Secret A");
    // Only the question is queued, because a failed pass raises no completion message.
    Dialogs().expectMessage("DB (re)Encryption Required", "requires", 1);
    Dialogs().expectMessage("refused", 1);  // the failing statement, reported
    Dialogs().expectMessage("Encryption Failed", "Unable to (re)Encrypt the database", 1);
    Save();
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_TRUE(EZ_ISFORM(kPrefs));
    // The encryption window is gone, and Preferences stays open for another try.
    EXPECT_FALSE(EZ_ISFORM(kChangeEncryptionForm));
    EXPECT_EQ(Row("pw"), EncodePassword("Secret A"));
    EXPECT_EQ(CurrentPassword(), "Secret A");
    ExpectCodesUnder("Secret A");
}

// A settings row that cannot be written is told, not reported as saved: the
// program goes on by the stored settings and the window keeps what was typed,
// so a later save can store it.
TEST_F(PreferencesTest, ASettingsRowThatCannotBeWrittenIsNotReportedAsSaved) {
    Start();
    OpenPreferences();
    ShowTab(2);
    ASSERT_TRUE(user.type(kPrefs, prefid::kDefaultName, "Kept In The Window"));
    ASSERT_TRUE(user.check(kPrefs, prefid::kAutoSave, true));
    // AutoSave is 0 in memory before the save, so any change that reached memory would show.
    ASSERT_EQ(App().settings.AutoSave, 0);
    // The fault hook makes the settings-row UPDATE, found by how the statement starts, return 13;
    // every other statement runs as usual.
    slSetStatementFault([](const std::string& statement) {
        return statement.rfind("UPDATE system SET StartMin", 0) == 0 ? 13 : 0;  // disk full
    });
    Dialogs().expectMessage("database or disk is full", 1);  // the failing statement
    Dialogs().expectMessage("Preferences Not Saved", "could not be saved", 1);
    Save();
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_TRUE(EZ_ISFORM(kPrefs));
    EXPECT_EQ(user.text(kPrefs, prefid::kDefaultName), "Kept In The Window");
    EXPECT_EQ(Row("Dflt_Name"), "");
    EXPECT_EQ(App().settings.Dflt_Name, "");
    // Neither the typed name nor the ticked AutoSave reached memory.
    EXPECT_EQ(App().settings.AutoSave, 0);

    // With the hook removed, the same window saves what it still holds.
    slSetStatementFault({});
    ExpectSaved();
    Save();
    EXPECT_EQ(Row("Dflt_Name"), "Kept In The Window");
    EXPECT_EQ(App().settings.AutoSave, 1);
}

// The password is stored with the codes in a transaction of its own: when the
// row of the other settings then fails, the user is told what did change.
TEST_F(PreferencesTest, APasswordChangedBeforeTheRowFailsIsToldAndShownAsStored) {
    Start("Secret A");
    AddCodedLicence("First");
    OpenPreferences();
    KeepOldProtection();
    TypePassword("Secret B", "Secret B");
    ASSERT_TRUE(user.type(kPrefs, prefid::kDefaultName, "Not Stored"));
    slSetStatementFault([](const std::string& statement) {
        return statement.rfind("UPDATE system SET StartMin", 0) == 0 ? 13 : 0;
    });
    ExpectCurrentPassword("Secret A");
    ExpectReencryption();
    Dialogs().expectMessage("database or disk is full", 1);
    // The message says that the password did change, even though the rest was not saved.
    Dialogs().expectMessage("Preferences Not Saved", "The password was changed", 1);
    Save();
    slSetStatementFault({});
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_TRUE(EZ_ISFORM(kPrefs));
    EXPECT_EQ(Row("pw"), EncodePassword("Secret B"));
    EXPECT_EQ(CurrentPassword(), "Secret B");
    EXPECT_EQ(App().settings.pw, EncodePassword("Secret B"));
    ExpectCodesUnder("Secret B");
    // The box shows the placeholder again, because the new password is already stored.
    EXPECT_EQ(user.text(kPrefs, prefid::kPassword), kPasswordPlaceholder);
    EXPECT_EQ(Row("Dflt_Name"), "");
    EXPECT_EQ(App().settings.Dflt_Name, "");
}

// A save the password rules refuse changes nothing the program goes by.
TEST_F(PreferencesTest, ARefusedSaveLeavesTheProgramOnItsStoredSettings) {
    Start();
    OpenPreferences();
    ShowTab(2);
    ASSERT_TRUE(user.type(kPrefs, prefid::kDefaultEmail, "typed@example.org"));
    ASSERT_TRUE(user.check(kPrefs, prefid::kShowTips, false));
    ASSERT_TRUE(user.check(kPrefs, prefid::kEncrypt, true));
    // Only the password box is filled, with four characters; the queued refusal is the too-short
    // message.
    ASSERT_TRUE(user.type(kPrefs, prefid::kPassword, "abcd"));
    Dialogs().expectMessage("Password to Short", 1);
    Save();
    EXPECT_EQ(Dialogs().pending(), 0u);
    // The typed email did not reach memory, and ShowTips keeps its stored 1.
    EXPECT_EQ(App().settings.Dflt_Email, "");
    EXPECT_EQ(App().settings.ShowTips, 1);
    EXPECT_EQ(Row("Dflt_Email"), "");
}

// The window stays open beside the main window; a catalogue opened meanwhile
// must not receive the settings (or the password) shown for the first one.
TEST_F(PreferencesTest, ASaveAfterAnotherCatalogueWasOpenedWritesNothing) {
    const std::string other = Root() + "Other.db3";
    MakeCatalogue(other);
    Start();
    OpenPreferences();
    ShowTab(2);
    ASSERT_TRUE(user.type(kPrefs, prefid::kDefaultName, "Meant For The First"));
    // The open-file dialog is answered with the other catalogue before menu command 9005 is sent,
    // so the main window switches catalogues while Preferences stays open.
    Dialogs().expectOpenFile(other);
    ASSERT_TRUE(user.menu(kMainForm, 9005));
    ASSERT_EQ(App().currentDatabase, other);
    // The save is refused with this message and the window closes without writing anything.
    Dialogs().expectMessage("Preferences Not Saved", 1);
    Save();
    EXPECT_FALSE(EZ_ISFORM(kPrefs));
    // Row reads the catalogue that is open now, the other one, so an empty name shows nothing was
    // written to it.
    EXPECT_EQ(Row("Dflt_Name"), "");
    EXPECT_EQ(App().settings.Dflt_Name, "");
}

TEST_F(PreferencesTest, PreferencesNeedAnOpenCatalogue) {
    Start();
    // Closing the database and clearing its name leaves no catalogue open.
    slClose();
    App().currentDatabase.clear();
    Dialogs().expectMessage("No Database Open", 1);
    ASSERT_TRUE(user.menu(kMainForm, kPreferencesMenu));
    EXPECT_FALSE(EZ_ISFORM(kPrefs));
}

}  // namespace
