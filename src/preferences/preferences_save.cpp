#include "preferences/preferences_save.h"

#include <algorithm>
#include <vector>

#include "base/app_context.h"
#include "base/ini_file.h"
#include "base/numbers.h"
#include "base/sql_error_log.h"
#include "catalogue/asset_page.h"
#include "catalogue/backup_command.h"
#include "catalogue/catalogue_lock.h"
#include "catalogue/licence_list.h"
#include "db/engine/sl.h"
#include "db/protection_row.h"
#include "mainform/main_form.h"
#include "preferences/preferences_window.h"
#include "protection/code_cipher.h"
#include "protection/derived_key.h"
#include "protection/password_change.h"
#include "protection/password_session.h"
#include "protection/password_store.h"
#include "protection/reencrypt.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
constexpr std::size_t kShortestPassword = 5;

// What the password step decided.
struct PasswordOutcome {
    bool proceed = true;   // false: the save ends, nothing is written
    bool writePw = false;  // the row's pw is written with `storedPw`
    std::string storedPw;
    bool reencrypted = false;  // the codes moved to another key
};

// Characters, not bytes: "päss" is four characters long.
std::size_t CharacterCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

std::string Text(int id) {
    return EZ_GETTEXT(kPreferencesForm, id);
}

long Check(int id) {
    return EZ_GETCHECK(kPreferencesForm, id) ? 1 : 0;
}

void ReadWindowIntoSettings() {
    SystemSettings& s = App().settings;
    s.StartMin = Check(prefid::kStartMin);
    s.AutoSave = Check(prefid::kAutoSave);
    s.useassets = Check(prefid::kUseAssets);
    s.AutoNote = Check(prefid::kAutoNote);
    s.BingOnCopy = Check(prefid::kBeepOnCopy);
    s.ShowTips = Check(prefid::kShowTips);
    s.dbFolder = Text(prefid::kDbFolder);
    s.Dflt_Email = Text(prefid::kDefaultEmail);
    s.Dflt_Name = Text(prefid::kDefaultName);
    s.ServerName = Text(prefid::kServerName);
    s.LoginID = Text(prefid::kLoginId);
    s.ServerPW = Text(prefid::kServerPassword);
    s.Port = TextToLong(Text(prefid::kPort));
}

bool ConfirmReencryption() {
    return EZ_MSGBOX(kPreferencesForm,
                     "Changing or removing the password requires|that all existing records be "
                     "updated with the new password.||Are you sure you want to do this?",
                     "DB (re)Encryption Required", "YN") == 1;
}

// What the codes move to: a key derived from `password` unless the old
// protection is kept (or the password is removed). The stored password and
// protection row move with them, in the pass's own transaction.
bool MoveCodes(const std::string& password, bool derived, PasswordOutcome& outcome) {
    ProtectionRow row;
    std::string newKey;
    int result = -1;
    if (PrepareKeyFor(password, derived, row, newKey)) {
        result = ReencryptDatabase(newKey, derived ? &row : nullptr);
    }
    if (EZ_ISFORM(kChangeEncryptionForm)) {
        EZ_UNLOADFORM(kChangeEncryptionForm);
    }
    FinishPasswordChange(result == 1, password, derived, row);
    if (result != 1) {
        EZ_MSGBOX(kPreferencesForm, "Unable to (re)Encrypt the database", "Encryption Failed",
                  "OK");
        return false;
    }
    outcome.writePw = true;
    outcome.storedPw = App().settings.pw;  // as the pass stored it
    outcome.reencrypted = true;
    return true;
}

bool KeepOldProtectionChosen() {
    return EZ_GETCHECK(kPreferencesForm, prefid::kKeepOldProtection);
}

// Step R: every code moves to `password` (empty: plain text), and the stored
// password with them. False when declined or failed; nothing else is written.
bool MoveCodesTo(const std::string& password, PasswordOutcome& outcome) {
    if (!ConfirmReencryption()) {
        return false;
    }
    return MoveCodes(password, !password.empty() && !KeepOldProtectionChosen(), outcome);
}

// A change or removal of the password is for whoever knows the current one:
// it is asked for first, and a wrong one (or none) changes nothing.
bool CurrentPasswordGiven() {
    if (!CatalogueHasPassword()) {
        return true;
    }
    bool cancelled = false;
    std::string typed = EZ_SECRETBOX(kPreferencesForm,
                                     "Enter the current password:", "Current Password", cancelled);
    const bool right = !cancelled && IsCataloguePassword(typed);
    WipeText(typed);
    if (!cancelled && !right) {
        EZ_MSGBOX(kPreferencesForm, "The current password is not correct.|Nothing was changed.{!}",
                  "Incorrect Password", "Ok");
    }
    return right;
}

PasswordOutcome PasswordStep() {
    PasswordOutcome outcome;
    const bool encrypt = EZ_GETCHECK(kPreferencesForm, prefid::kEncrypt);
    const std::string typed = Text(prefid::kPassword);
    if (PasswordTooShort(typed)) {
        ShowPasswordTooShort();
        outcome.proceed = false;
    } else if (encrypt && typed == kPasswordPlaceholder) {
        // Unchanged: neither the codes nor the stored password are touched.
    } else if (encrypt) {
        // A new password must have been typed twice alike: a mistyped one
        // could never be given again, and the codes would be lost with it.
        if (!typed.empty() && !PasswordsMatch()) {
            ShowPasswordMismatch();
            outcome.proceed = false;
        } else {
            outcome.proceed = CurrentPasswordGiven() && MoveCodesTo(typed, outcome);
        }
    } else if (CatalogueHasPassword()) {
        outcome.proceed = CurrentPasswordGiven() && MoveCodesTo("", outcome);
    }
    return outcome;
}

std::string Number(long value) {
    return std::to_string(value);
}

// The keep-old choice and the lock time, beside the settings row.
bool WriteProtectionChoicesOfWindow() {
    const bool keepOld = KeepOldProtectionChosen();
    const long minutes = std::max(0L, TextToLong(Text(prefid::kLockMinutes)));
    ProtectionRow row = CatalogueProtection();
    if (row.keepOldProtection == keepOld && row.lockMinutes == minutes) {
        return true;  // a catalogue without the table gets none for nothing
    }
    std::string failed;
    if (WriteProtectionChoices(keepOld, minutes, failed) != 0) {
        ReportSqlError(failed);
        return false;
    }
    row.keepOldProtection = keepOld;
    row.lockMinutes = minutes;
    SetCatalogueProtection(row);
    return true;
}

// False when the row could not be written (the failure was reported).
bool WriteSettingsRow(const PasswordOutcome& password) {
    const SystemSettings& s = App().settings;
    std::string sql =
        "UPDATE system SET StartMin = ?, AutoSave = ?, BingOnCopy = ?, AutoNote = ?, "
        "ShowTips = ?, dbFolder = ?, Dflt_Email = ?, Dflt_Name = ?, useassets = ?, "
        "ServerName = ?, LoginID = ?, ServerPW = ?, PORT = ?";
    std::vector<SlBound> values = {slBuildBindDat(Number(s.StartMin)),
                                   slBuildBindDat(Number(s.AutoSave)),
                                   slBuildBindDat(Number(s.BingOnCopy)),
                                   slBuildBindDat(Number(s.AutoNote)),
                                   slBuildBindDat(Number(s.ShowTips)),
                                   slBuildBindDat(s.dbFolder),
                                   slBuildBindDat(s.Dflt_Email),
                                   slBuildBindDat(s.Dflt_Name),
                                   slBuildBindDat(Number(s.useassets)),
                                   slBuildBindDat(s.ServerName),
                                   slBuildBindDat(s.LoginID),
                                   slBuildBindDat(s.ServerPW),
                                   slBuildBindDat(Number(s.Port))};
    if (password.writePw) {
        sql += ", pw = ?";
        values.push_back(slBuildBindDat(password.storedPw));
    }
    sql += " WHERE ID = '1'";
    if (slExeBind(sql, values, "E") != 0) {
        ReportSqlError(sql);
        return false;
    }
    return WriteProtectionChoicesOfWindow();
}

// The settings row could not be written: the program goes on by the stored
// settings, and the window keeps what was typed for another try. A password
// change has already been stored with the codes, in its own transaction: the
// window shows it as stored, and the list is read again under it.
void TellSettingsNotSaved(const PasswordOutcome& password) {
    if (password.reencrypted) {
        App().settings.ServerPW = slSelStr("SELECT ServerPW FROM system WHERE ID = '1'");
        const bool protectedNow = CatalogueHasPassword();
        EZ_SETTEXT(kPreferencesForm, prefid::kPassword, protectedNow ? kPasswordPlaceholder : "");
        EZ_SETTEXT(kPreferencesForm, prefid::kConfirm, "");
        EZ_MSGBOX(kPreferencesForm,
                  "The password was changed and every code moved to it,|but the other "
                  "preferences could not be saved.{!}",
                  "Preferences Not Saved", "Ok");
        if (EZ_ISFORM(kMainForm)) {
            FillLicenceList();
        }
        return;
    }
    EZ_MSGBOX(kPreferencesForm, "The preferences could not be saved.{!}", "Preferences Not Saved",
              "Ok");
}

// The main window follows the saved settings at once.
void RefreshMainWindow(bool reencrypted) {
    if (!EZ_ISFORM(kMainForm)) {
        return;
    }
    if (reencrypted) {
        FillLicenceList();
    }
    if (App().settings.ShowTips == 0) {
        EZ_SETTEXT(kMainForm, mainid::kTipBox, "");
    }
    ShowRandomTip();
    ShowAssetTabAsSet();
}
}  // namespace

bool PasswordTooShort(const std::string& password) {
    return !password.empty() && CharacterCount(password) < kShortestPassword;
}

bool PasswordsMatch() {
    return Text(prefid::kPassword) == Text(prefid::kConfirm);
}

void ShowPasswordTooShort() {
    EZ_MSGBOX(kPreferencesForm, "Passwords must be at least 5 characters long", "Password to Short",
              "Okay");
    EZ_FOCUS(kPreferencesForm, prefid::kPassword);
}

void ShowPasswordMismatch() {
    EZ_MSGBOX(kPreferencesForm, "Your Passwords do not match", "Incorrect Passwords", "Ok");
    EZ_FOCUS(kPreferencesForm, prefid::kConfirm);
}

void MoveToNewProtection() {
    if (CatalogueProtectionKind() != ProtectionKind::kPassword) {
        return;
    }
    if (EZ_MSGBOX(kPreferencesForm,
                  "Move this catalogue to the new protection?|Every code is sealed under a key "
                  "derived from the password, and the password is no longer kept in the "
                  "file.||Older versions of the program cannot open the catalogue afterwards.",
                  "Move to the New Protection", "YN") != 1) {
        return;
    }
    PasswordOutcome outcome;
    std::string password = CurrentPassword();  // the old protection keeps it
    const bool moved = MoveCodes(password, true, outcome);
    WipeText(password);
    if (moved) {
        LoadProtectionControls();
        if (EZ_ISFORM(kMainForm)) {
            FillLicenceList();
        }
    }
}

void SavePreferences() {
    // The window is not modal: another catalogue may have been opened since.
    // Its settings and codes are not these.
    if (PreferencesCatalogue() != App().currentDatabase) {
        EZ_MSGBOX(kPreferencesForm,
                  "Another database was opened while the Preferences were open.|Nothing was "
                  "saved: please open the Preferences again.{!}",
                  "Preferences Not Saved", "Ok");
        EZ_UNLOADFORM(kPreferencesForm);
        return;
    }
    // The program takes the window's settings only once they are stored.
    const SystemSettings stored = App().settings;
    ReadWindowIntoSettings();
    const PasswordOutcome password = PasswordStep();
    if (!password.proceed) {
        App().settings = stored;
        return;
    }
    // Sealed under the key the catalogue has now, when it has one.
    App().settings.ServerPW = ServerPasswordStored(App().settings.ServerPW);
    if (!WriteSettingsRow(password)) {
        const std::string pw = App().settings.pw;  // as the password step left it
        App().settings = stored;
        App().settings.pw = pw;
        TellSettingsNotSaved(password);
        return;
    }
    IniWrite(App().settingsFile, kDailyBackupSection, kDailyBackupKey,
             Check(prefid::kDailyBackup) != 0 ? "1" : "0");
    ArmIdleLock();  // the lock time may have changed
    EZ_MSGBOX(kPreferencesForm, "Preferences Have Been Saved", "Saved", "Ok");
    EZ_UNLOADFORM(kPreferencesForm);
    RefreshMainWindow(password.reencrypted);
}
