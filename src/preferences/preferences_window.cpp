/*
 * Builds, fills and handles the events of the Preferences window. CreatePreferencesWindow records
 * the catalogue that is open and makes the form. DesignPreferencesWindow lays out one layer per
 * tab (1 to 3) plus layer 0 for the controls outside the tabs, and the EZ_Loaded event then copies
 * SystemSettings and the protection row into the controls. PreferencesWindowEvents routes
 * tooltips, tab changes, code-list events, leaving the confirm box and clicks.
 * HidePreferencesPasswords and ShowPreferencesPasswords are meant to be called as a pair around a
 * lock, sharing lockedPasswords between them.
 */
#include "preferences/preferences_window.h"

#include "base/app_context.h"
#include "catalogue/backup_command.h"
#include "preferences/code_lists_tab.h"
#include "preferences/preferences_help.h"
#include "preferences/preferences_reset.h"
#include "preferences/preferences_save.h"
#include "preferences/server_settings.h"
#include "protection/code_cipher.h"
#include "protection/derived_key.h"
#include "protection/password_session.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
constexpr int kFontBold = 7;  // Verdana 10 bold, defined at start-up

// Shown in multi-line boxes that DesignPreferencesWindow makes read-only after every layer is
// built.
constexpr const char* kCipherNoteText =
    "The Blowfish algorithm is used for the Encryption method primarily for it's ease of use "
    "and generally strong cipher capabilities. However, the actual encryption strength of "
    "Blowfish depends on a strong password.";
constexpr const char* kForgetNoteText =
    "NOTE: If you forget your password, there is NO way to recover the encrypted data.";
constexpr const char* kKeepOldNoteText =
    "Only for a catalogue that older versions must still open: the old protection gives the "
    "password away to anyone who holds the file.";

// The controls that answer a tooltip request.
constexpr int kTooltipIds[] = {
    prefid::kSave,           prefid::kReset,          prefid::kKeyCodeAdd,
    prefid::kKeyCodeDelete,  prefid::kPayTypeAdd,     prefid::kPayTypeDelete,
    prefid::kCategoryAdd,    prefid::kCategoryDelete, prefid::kDeviceAdd,
    prefid::kDeviceDelete,   prefid::kStartMin,       prefid::kAutoSave,
    prefid::kAutoNote,       prefid::kFilesInFolder,  prefid::kDbFolder,
    prefid::kDefaultEmail,   prefid::kDefaultName,    prefid::kEncrypt,
    prefid::kPassword,       prefid::kConfirm,        prefid::kHelp,
    prefid::kServerName,     prefid::kTestConnection, prefid::kUseAssets,
    prefid::kMoveProtection, prefid::kLockMinutes};

// One code list: its list view, text box, "+" and "-".
void DesignCodeList(int list, double col, double row, double w, double h, const char* header,
                    int text, int add, int remove) {
    // The list is filled as it is built. Below it, the text box is 10.5 narrower than the list to
    // leave room for the two 4.5-wide buttons. For col 3 and w 39, the text box spans 3 to 31.5,
    // "+" spans 32.25 to 36.75 and "-" spans 37.5 to 42.
    EZ_LISTVIEW(list, col, row, w, h, header, "");
    FillCodeList(list);
    EZ_TEXT(text, col, row + h + 0.375, w - 10.5, 1.25, "", "");
    EZ_ODBUTTON(add, col + w - 9.75, row + h + 0.25, 4.5, 1.5, "+", "T");
    EZ_ODBUTTON(remove, col + w - 4.5, row + h + 0.25, 4.5, 1.5, "-", "T");
}

void DesignCodeListsTab() {
    // Every control created after this call, up to the next EZ_SETLAYER, belongs to layer 1, the
    // first tab.
    EZ_SETLAYER(1);
    DesignCodeList(prefid::kKeyCodeList, 3, 4.75, 39, 7.5, "Code Description{32}",
                   prefid::kKeyCodeText, prefid::kKeyCodeAdd, prefid::kKeyCodeDelete);
    DesignCodeList(prefid::kPayTypeList, 45, 4.75, 39, 7.5, "Pay Description{32}",
                   prefid::kPayTypeText, prefid::kPayTypeAdd, prefid::kPayTypeDelete);
    EZ_LABEL(prefid::kCategoryLabel, 3, 15, 39, 1.125, "Categories", "");
    DesignCodeList(prefid::kCategoryList, 3, 16.25, 39, 7, "Category Name{42}",
                   prefid::kCategoryText, prefid::kCategoryAdd, prefid::kCategoryDelete);
    EZ_LABEL(prefid::kDeviceLabel, 45, 15, 39, 1.125, "Device IDs (For Assigning Licenses)", "");
    DesignCodeList(prefid::kDeviceList, 45, 16.25, 39, 7, "Device ID{42}", prefid::kDeviceText,
                   prefid::kDeviceAdd, prefid::kDeviceDelete);
}

void DesignSettingsColumn() {
    EZ_CHECKBOX(prefid::kStartMin, 3, 4.75, 43.5, 1.25, "Start Minimize", "");
    EZ_CHECKBOX(prefid::kAutoSave, 3, 6.25, 43.5, 1.25, "Save Changes Without Prompting", "");
    EZ_CHECKBOX(prefid::kBeepOnCopy, 3, 7.75, 43.5, 1.25, "Beep when Placing Data in Clipboard",
                "");
    EZ_CHECKBOX(prefid::kAutoNote, 3, 9.25, 43.5, 1.25,
                "Add 'Created on' Comment to Quick Add Entries", "");
    EZ_OPTION(prefid::kFilesInFolder, 3, 10.75, 43.5, 1.25,
              "Save Registration and Install Files in a Folder", "");
    EZ_CHECKBOX(prefid::kShowTips, 3, 12.25, 43.5, 1.25, "Show Quick Tips on Front Page", "");
    EZ_FRAME(prefid::kFolderFrame, 3, 14.25, 40, 3.25, " Local Database Folder Location", "");
    // The design-time texts here and in the lock-time and port boxes are replaced by the stored
    // values when LoadPreferencesWindow runs.
    EZ_TEXT(prefid::kDbFolder, 4.5, 15.75, 32, 1.25, "./databases", "");
    EZ_BUTTON(prefid::kBrowseFolder, 37.25, 15.625, 4.5, 1.5, "...", "");
    EZ_LABEL(prefid::kEmailLabel, 3, 18.25, 40, 1.125, "Default 'Registered To' Email Address", "");
    EZ_TEXT(prefid::kDefaultEmail, 3, 19.5, 40, 1.25, "", "");
    EZ_LABEL(prefid::kNameLabel, 3, 21.25, 40, 1.125, "Default 'Registered To' Name", "");
    EZ_TEXT(prefid::kDefaultName, 3, 22.5, 40, 1.25, "", "");
    EZ_CHECKBOX(prefid::kDailyBackup, 3, 24.25, 43.5, 1.25, "Back Up Daily (the Last 7 Kept)", "");
}

void DesignPasswordColumn() {
    EZ_CHECKBOX(prefid::kEncrypt, 47.5, 4.75, 28, 1.25, "Encrypt Reg Codes", "");
    EZ_ICONBUTTON(prefid::kHelp, 80.5, 4.5, 3.25, 1.75, "#?Icon", "");
    EZ_LABEL(prefid::kPasswordLabel, 47.5, 6.625, 8, 1.125, "Password:", "");
    // Masked: what is typed is not shown (the placeholder shows as dots too).
    EZ_TEXT(prefid::kPassword, 56, 6.5, 27.75, 1.25, "", "*DEST");
    EZ_LABEL(prefid::kConfirmLabel, 47.5, 8.375, 8, 1.125, "Confirm:", "");
    EZ_TEXT(prefid::kConfirm, 56, 8.25, 27.75, 1.25, "", "*DEST");
    EZ_TEXT(prefid::kCipherNote, 47.5, 10.25, 36.25, 5.25, kCipherNoteText, "M");
    EZ_TEXT(prefid::kForgetNote, 47.5, 15.75, 36.25, 2.5, kForgetNoteText, "M");
    // Left empty here; LoadProtectionControls writes the text that matches the catalogue's
    // protection.
    EZ_LABEL(prefid::kProtectionState, 47.5, 18.5, 36.25, 2.25, "", "");
    // Enabled by LoadProtectionControls only while the catalogue is under the old protection.
    EZ_BUTTON(prefid::kMoveProtection, 47.5, 20.875, 24, 1.5, "Move to the New Protection", "");
    EZ_CHECKBOX(prefid::kKeepOldProtection, 47.5, 22.625, 36.25, 1.25,
                "Keep the old protection when the password changes", "");
    EZ_LABEL(prefid::kKeepOldNote, 49.5, 23.875, 34.25, 2.25, kKeepOldNoteText, "");
}

void DesignLockTime() {
    EZ_LABEL(prefid::kLockLabel, 3, 26, 30, 1.125, "Lock after minutes idle (0: never):", "");
    EZ_TEXT(prefid::kLockMinutes, 34, 25.75, 6, 1.25, "10", "");
}

void DesignPreferencesTab() {
    EZ_SETLAYER(2);
    DesignSettingsColumn();
    DesignPasswordColumn();
    DesignLockTime();
}

void DesignServerTab() {
    EZ_SETLAYER(3);
    EZ_FRAME(prefid::kServerFrame, 3, 5, 81, 15, "Database Server Settings", "");
    // The bold font is switched on just around this label so that the controls after it do not
    // take it.
    EZ_USEFONT(kFontBold);
    EZ_LABEL(prefid::kServerOptions, 5, 6.5, 30, 1.125, "Server Options", "");
    EZ_USEFONT(-1);
    EZ_LABEL(prefid::kServerIdLabel, 5, 8.375, 10, 1.125, "Server ID:", "");
    EZ_TEXT(prefid::kServerName, 16, 8.25, 30, 1.25, "", "");
    EZ_LABEL(prefid::kServerIdNote, 48, 8, 34, 2.5,
             "Server ID can be 'localhost', a LAN computer, a Domain Name, or a valid IP Address.",
             "");
    EZ_LABEL(prefid::kLoginIdLabel, 5, 11.625, 10, 1.125, "Login ID:", "");
    EZ_TEXT(prefid::kLoginId, 16, 11.5, 30, 1.25, "", "");
    EZ_LABEL(prefid::kLoginIdNote, 48, 11, 34, 3.5,
             "The Login ID is supplied by the synchronisation service, or is a folder name on "
             "the LAN computer.",
             "");
    EZ_LABEL(prefid::kServerPasswordLabel, 5, 14.875, 10, 1.125, "Password:", "");
    // Masked, like every password box.
    EZ_TEXT(prefid::kServerPassword, 16, 14.75, 30, 1.25, "", "*");
    EZ_LABEL(prefid::kPortLabel, 5, 17.375, 10, 1.125, "TCP Port#", "");
    EZ_TEXT(prefid::kPort, 16, 17.25, 10, 1.25, "51234", "");
    EZ_ICONBUTTON(prefid::kTestConnection, 28, 17, 3.25, 1.75, "$sm_checkmark", "");
    EZ_LABEL(prefid::kTestLabel, 31.75, 17.375, 6, 1.125, "Test", "");
    EZ_CHECKBOX(prefid::kUseAssets, 5, 21.5, 50, 1.25, "Include the Asset Tracking Module", "");
}

void DesignCommonControls() {
    // Layer 0 holds the title, the save and reset buttons, the tab strip and the status bar that
    // ShowPreferencesPasswords writes to.
    EZ_SETLAYER(0);
    EZ_USEFONT(kFontBold);
    EZ_LABEL(prefid::kTitle, 2, 0.75, 60, 1.25, "Program Settings and Options", "");
    EZ_USEFONT(-1);
    EZ_ICONBUTTON(prefid::kSave, 75.5, 0.25, 4.5, 2.25, "$save", "");
    EZ_ICONBUTTON(prefid::kReset, 80.5, 0.25, 4.5, 2.25, "$reset1", "");
    // The labels must stay in layer order, because a tab change passes its value straight to
    // EZ_DISPLAYLAYER.
    EZ_TAB(prefid::kTabs, 1, 2.75, 85, 24.75, "Misc. Codes|Preferences|Database Server Settings",
           "+BLRT");
    EZ_STATUSBAR(prefid::kStatusBar, "", "");
}

void SetEnabled(int id, bool enabled) {
    enabled ? EZ_ENABLE(kPreferencesForm, id) : EZ_DISABLE(kPreferencesForm, id);
}

// Enables or disables both password boxes together; their text stays as it is.
void ShowPasswordBoxes(bool shown) {
    SetEnabled(prefid::kPassword, shown);
    SetEnabled(prefid::kConfirm, shown);
}

// Password controls: the check box tells whether the catalogue has a password;
// the placeholder stands for it, the password itself is never shown.
void LoadPasswordControls() {
    const bool hasPassword = CatalogueHasPassword();
    EZ_SETCHECK(kPreferencesForm, prefid::kEncrypt, hasPassword);
    ShowPasswordBoxes(hasPassword);
    // PasswordStep treats the placeholder as "unchanged", so a save without typing leaves the
    // codes and the stored password alone.
    EZ_SETTEXT(kPreferencesForm, prefid::kPassword, hasPassword ? kPasswordPlaceholder : "");
    // Starts empty, so a new password has to be typed into both boxes before PasswordsMatch holds.
    EZ_SETTEXT(kPreferencesForm, prefid::kConfirm, "");
}

// Unchecking only disables the boxes. The removal itself happens at save, where PasswordStep sees
// the box unchecked on a catalogue that has a password.
void OnEncryptClicked() {
    const bool checked = EZ_GETCHECK(kPreferencesForm, prefid::kEncrypt);
    ShowPasswordBoxes(checked);
    if (checked) {
        EZ_FOCUS(kPreferencesForm, prefid::kPassword);
    }
}

// The same checks run again at save; this one only warns early. Both boxes holding "abc" pass the
// match test and then fail the length test (3 characters, under 5). Both boxes empty pass both
// tests, because an empty password is allowed. A pair that does not match is reported only as a
// mismatch.
void OnConfirmLeft() {
    if (!PasswordsMatch()) {
        ShowPasswordMismatch();
        return;
    }
    if (PasswordTooShort(EZ_GETTEXT(kPreferencesForm, prefid::kPassword))) {
        ShowPasswordTooShort();
    }
}

// The picker opens at App().dataFolder, not at the folder typed in the box.
void OnBrowseFolder() {
    const std::string chosen =
        EZ_BROWSEFOLDER(kPreferencesForm, "Folder Locations for Databases", App().dataFolder);
    // A cancelled picker leaves the folder as it was.
    if (!chosen.empty()) {
        EZ_SETTEXT(kPreferencesForm, prefid::kDbFolder, chosen);
    }
}

// Only the load event is handled; the controls are filled after the form exists.
void OnFormEvent(int msg) {
    if (msg == EZ_Loaded) {
        LoadPreferencesWindow();
    }
}

void OnClick(int id) {
    switch (id) {
        case prefid::kSave:
            SavePreferences();
            break;
        case prefid::kEncrypt:
            OnEncryptClicked();
            break;
        case prefid::kBrowseFolder:
            OnBrowseFolder();
            break;
        case prefid::kReset:
            ResetPreferencesToDefaults();
            break;
        case prefid::kHelp:
            CreatePreferencesHelpWindow(kPreferencesForm);
            break;
        case prefid::kMoveProtection:
            MoveToNewProtection();
            break;
        case prefid::kTestConnection:
            TestConnectionFromPreferences();
            break;
        // Check boxes other than kEncrypt, and ids without a case, do nothing on click.
        default:
            // The code lists act elsewhere.
            break;
    }
}
}  // namespace

namespace {
// Set when the window is created and read by SavePreferences through PreferencesCatalogue. It
// keeps its value after the window closes, until the next creation.
std::string shownCatalogue;
}  // namespace

void CreatePreferencesWindow(const std::string& parent) {
    // Returning early also keeps shownCatalogue pointing at the catalogue the open window was
    // filled from.
    if (EZ_ISFORM(kPreferencesForm)) {
        return;  // one window at a time; it is already open
    }
    shownCatalogue = App().currentDatabase;
    EZ_FORM(kPreferencesForm, parent, "Program Preferences", 0, 0, 87, 30, "CT");
}

// Read-only flags and tooltips are applied only once the controls on every layer exist.
void DesignPreferencesWindow() {
    DesignCodeListsTab();
    DesignPreferencesTab();
    DesignServerTab();
    DesignCommonControls();
    EZ_SETREADONLY(kPreferencesForm, prefid::kCipherNote, true);
    EZ_SETREADONLY(kPreferencesForm, prefid::kForgetNote, true);
    // Each id in kTooltipIds has a text in PreferencesTooltip. An id added to the list without a
    // case there gets an empty text, which PreferencesWindowEvents never sets.
    for (int id : kTooltipIds) {
        EZ_ADDTOOLTIP(kPreferencesForm, id);
    }
    // The tab and the layer are both set to 1, so the window opens on the first tab with its
    // controls showing.
    EZ_SELTAB(kPreferencesForm, prefid::kTabs, 1);
    EZ_DISPLAYLAYER(kPreferencesForm, 1);
}

// Reads App().settings as last loaded or saved, so a save that failed shows the stored values
// again on the next load.
void LoadPreferencesWindow() {
    const SystemSettings& s = App().settings;
    LoadPasswordControls();
    // Only the value 1 checks a box; 0 or any other number shows it unchecked.
    EZ_SETCHECK(kPreferencesForm, prefid::kStartMin, s.StartMin == 1);
    EZ_SETCHECK(kPreferencesForm, prefid::kAutoSave, s.AutoSave == 1);
    EZ_SETCHECK(kPreferencesForm, prefid::kUseAssets, s.useassets == 1);
    EZ_SETCHECK(kPreferencesForm, prefid::kAutoNote, s.AutoNote == 1);
    EZ_SETCHECK(kPreferencesForm, prefid::kBeepOnCopy, s.BingOnCopy == 1);
    EZ_SETCHECK(kPreferencesForm, prefid::kShowTips, s.ShowTips == 1);
    EZ_SETCHECK(kPreferencesForm, prefid::kDailyBackup, DailyBackupWanted());
    EZ_SETTEXT(kPreferencesForm, prefid::kDbFolder, s.dbFolder);
    EZ_SETTEXT(kPreferencesForm, prefid::kDefaultEmail, s.Dflt_Email);
    EZ_SETTEXT(kPreferencesForm, prefid::kDefaultName, s.Dflt_Name);
    EZ_SETTEXT(kPreferencesForm, prefid::kServerName, s.ServerName);
    EZ_SETTEXT(kPreferencesForm, prefid::kLoginId, s.LoginID);
    // The stored ServerPW may be sealed (SavePreferences passes it through ServerPasswordStored),
    // so the box gets the form ServerPasswordShown returns.
    EZ_SETTEXT(kPreferencesForm, prefid::kServerPassword, ServerPasswordShown(s.ServerPW));
    EZ_SETTEXT(kPreferencesForm, prefid::kPort, std::to_string(s.Port));
    // Checked on every load, whatever the settings hold.
    EZ_SETCHECK(kPreferencesForm, prefid::kFilesInFolder, true);
    // Runs last so that the protection label, the move button, the keep-old box and the lock time
    // match the current protection row.
    LoadProtectionControls();
}

// ProtectionKind::kNone breaks out of the switch and falls to the final text, which also serves
// any kind without a case.
std::string ProtectionStateText() {
    switch (CatalogueProtectionKind()) {
        case ProtectionKind::kDerivedKey:
            return "Protection: new (a key derived from the password; the password is not kept "
                   "in the file).";
        case ProtectionKind::kPassword:
            return "Protection: old (the password is kept in the file in a form that can be "
                   "read back).";
        case ProtectionKind::kNone:
            break;
    }
    return "Protection: none (no password; codes are stored as typed).";
}

// MoveToNewProtection calls this again after a successful move, which relabels the state and
// disables the move button.
void LoadProtectionControls() {
    const ProtectionRow& row = CatalogueProtection();
    EZ_SETTEXT(kPreferencesForm, prefid::kProtectionState, ProtectionStateText());
    // Matches the check in MoveToNewProtection, which does nothing unless the catalogue is under
    // the old protection.
    SetEnabled(prefid::kMoveProtection, CatalogueProtectionKind() == ProtectionKind::kPassword);
    EZ_SETCHECK(kPreferencesForm, prefid::kKeepOldProtection, row.keepOldProtection);
    EZ_SETTEXT(kPreferencesForm, prefid::kLockMinutes, std::to_string(row.lockMinutes));
}

namespace {
// State carried from HidePreferencesPasswords to ShowPreferencesPasswords. Both reset it, so each
// hide is answered by at most one show.
struct LockedPasswords {
    bool hidden = false;
    bool typedDropped = false;  // a typed password was not kept through the lock
};
LockedPasswords lockedPasswords;

// Empties a box that holds a password; true when what it held was typed (is
// not `asLoaded`).
bool EmptyPasswordBox(int id, const std::string& asLoaded, const std::string& emptied) {
    std::string held = EZ_GETTEXT(kPreferencesForm, id);
    const bool typed = held != asLoaded;
    WipeText(held);
    EZ_SETTEXT(kPreferencesForm, id, emptied);
    return typed;
}
}  // namespace

void HidePreferencesPasswords() {
    // Clearing first means a lock with no window open leaves ShowPreferencesPasswords nothing to
    // restore.
    lockedPasswords = LockedPasswords{};
    if (!EZ_ISFORM(kPreferencesForm)) {
        return;
    }
    lockedPasswords.hidden = true;
    // The placeholder is no secret; it stands where a typed password stood.
    const std::string placeholder = CatalogueHasPassword() ? kPasswordPlaceholder : "";
    std::string server = ServerPasswordShown(App().settings.ServerPW);
    bool typed = EmptyPasswordBox(prefid::kPassword, placeholder, placeholder);
    // The call stands before the "||" so every box is emptied. With typed first, short-circuiting
    // would skip the box once an earlier one had been typed in.
    typed = EmptyPasswordBox(prefid::kConfirm, "", "") || typed;
    // Compared with what the load showed; the box stays empty until ShowPreferencesPasswords
    // refills it from the settings.
    typed = EmptyPasswordBox(prefid::kServerPassword, server, "") || typed;
    WipeText(server);
    lockedPasswords.typedDropped = typed;
}

// Only the server password is put back, from the settings. The catalogue password box already
// holds the placeholder, or nothing, from the hide, and the confirm box stays empty.
void ShowPreferencesPasswords() {
    if (!lockedPasswords.hidden || !EZ_ISFORM(kPreferencesForm)) {
        lockedPasswords = LockedPasswords{};
        return;
    }
    std::string server = ServerPasswordShown(App().settings.ServerPW);
    EZ_SETTEXT(kPreferencesForm, prefid::kServerPassword, server);
    WipeText(server);
    if (lockedPasswords.typedDropped) {
        // Written to pane 1 of the status bar so the user knows a typed and unsaved password is
        // gone.
        EZ_SETSBTEXT(kPreferencesForm, prefid::kStatusBar, 1,
                     "The lock emptied a password typed and not saved: type it again");
    }
    lockedPasswords = LockedPasswords{};
}

// Returns a reference to the file's static string; it stays valid for the program's run.
const std::string& PreferencesCatalogue() {
    return shownCatalogue;
}

std::string PreferencesTooltip(int id) {
    switch (id) {
        case prefid::kSave:
            return "Save and Exit";
        case prefid::kReset:
            return "Reset All to Default Values";
        case prefid::kKeyCodeAdd:
            return "Add Key Code";
        case prefid::kKeyCodeDelete:
            return "Delete Key Code";
        case prefid::kPayTypeAdd:
            return "Add Payment Type";
        case prefid::kPayTypeDelete:
            return "Delete Payment Type";
        case prefid::kCategoryAdd:
            return "Add Category";
        case prefid::kCategoryDelete:
            return "Delete Category";
        case prefid::kDeviceAdd:
            return "Add New Device";
        case prefid::kDeviceDelete:
            return "Delete Device ID";
        case prefid::kStartMin:
            return "Send to Tray on Start-up";
        case prefid::kAutoSave:
            return "Do not prompt to save changes";
        case prefid::kAutoNote:
            return "Automatically add the date/time in comments when adding items with the Quick "
                   "Add form";
        case prefid::kFilesInFolder:
            return "Files saved to folder where the database is located";
        case prefid::kDbFolder:
            return "Default Location of Local Dataase File";
        case prefid::kDefaultEmail:
            return "Address(s) Here are auto-populated on the detail form";
        case prefid::kDefaultName:
            return "This name is auto-populated on the detail form";
        case prefid::kEncrypt:
            return "Encrypt the data stored in the database";
        case prefid::kPassword:
            return "Please use mix-case, numbers, and special characters";
        case prefid::kConfirm:
            return "Must match the Password Exactly";
        case prefid::kHelp:
            return "More Info";
        case prefid::kServerName:
            return "See notes at Right";
        case prefid::kTestConnection:
            return "Test Connection";
        case prefid::kUseAssets:
            return "Include extra tables to assign licenses to devices";
        case prefid::kMoveProtection:
            return "Seal every code under a key derived from the password, in one step";
        case prefid::kLockMinutes:
            return "The catalogue locks after this many minutes without input";
        default:
            // Ids with no text get an empty string, which the event handler ignores.
            return "";
    }
}

void PreferencesWindowEvents(int id, int msg, int& value, int& cancel) {
    (void)cancel;
    // Tooltip requests are answered for any id before the other routing, so they never reach the
    // click handlers.
    if (msg == EZ_ToolTip) {
        const std::string tip = PreferencesTooltip(id);
        if (!tip.empty()) {
            EZ_SETTOOLTIP(tip);
        }
        return;
    }
    // An id of 0 marks an event of the form itself rather than of a control.
    if (id == 0) {
        OnFormEvent(msg);
    } else if (id == prefid::kTabs && msg == EZ_Change) {
        // The tab's value is taken as the layer number, which is why layers 1 to 3 follow the tab
        // order.
        EZ_DISPLAYLAYER(kPreferencesForm, value);
    } else if (CodeListsTabEvent(id, msg, value)) {
        // a code list's own control
    } else if (id == prefid::kConfirm && msg == EZ_KillFocus) {
        // Runs when focus leaves the confirm box, so a mismatch is reported before the user
        // reaches save.
        OnConfirmLeft();
    } else if (msg == EZ_Click) {
        // Reached only after CodeListsTabEvent declined the event, so clicks on the list buttons
        // never reach OnClick.
        OnClick(id);
    }
}
