/*
 * Keeps, in a function-local static, the stamp this copy logged in under, and compares it with the
 * stamp read from the open catalogue before codes are written. The stamp is the stored pw, joined
 * by a unit separator byte to the key check when the row holds a derived key. On a mismatch the
 * user is warned and logged in again; a refusal restores the old pw and CurrentPassword.
 */
#include "protection/protection_stamp.h"

#include "base/app_context.h"
#include "db/engine/sl.h"
#include "db/protection_row.h"
#include "protection/code_cipher.h"
#include "protection/login.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
std::string& Taken() {
    static std::string stamp;
    return stamp;
}

std::optional<std::string> StoredPassword() {
    const int set = slGetUnusedSetNumber();
    std::optional<std::string> pw;
    // Nothing is returned when the query or the row fails, which callers read as an unreadable
    // stamp.
    if (slSel("SELECT pw FROM system WHERE ID = '1'", set, "E") == 0 && slGetRow(set)) {
        pw = slFN("pw", set);
    }
    slCloseSet(set);
    return pw;
}
}  // namespace

std::optional<std::string> ReadProtectionStamp() {
    if (!slIsOpen()) {
        return std::nullopt;
    }
    std::optional<std::string> stamp = StoredPassword();
    // A key derived from a password comes with a check value of its own
    // (protection row): a new key changes it, whatever `pw` holds.
    if (ProtectionRow row; stamp && ReadProtectionRow(row) && row.HasDerivedKey()) {
        *stamp += '\x1f';
        *stamp += row.keyCheck;
    }
    return stamp;
}

void TakeProtectionStamp() {
    // Without a readable stamp the pw setting in memory is taken instead.
    Taken() = ReadProtectionStamp().value_or(App().settings.pw);
}

const std::string& LoggedInProtection() {
    return Taken();
}

void ForgetProtectionStamp() {
    Taken().clear();
}

bool ProtectionUnchanged() {
    const std::optional<std::string> now = ReadProtectionStamp();
    return !now || *now == Taken();
}

ProtectionCheck ConfirmProtectionBeforeWriting(const std::string& form) {
    if (ProtectionUnchanged()) {
        return ProtectionCheck::Unchanged;
    }
    EZ_MSGBOX(form,
              "The catalogue's password was changed by another copy of the program since you "
              "logged in, so nothing was written.|What you typed is kept. Please give the "
              "catalogue's password again.{!}",
              "Password Changed", "Okay");
    const std::string previousStored = App().settings.pw;
    const std::string previousPassword = CurrentPassword();
    // The login runs against the newly stored pw, falling back to the old one when it cannot be
    // read.
    App().settings.pw = StoredPassword().value_or(previousStored);
    if (LoginToLoadedCatalogue() == kLoginGivenUp) {
        // Still the old key: every write of a code asks again.
        App().settings.pw = previousStored;
        SetCurrentPassword(previousPassword);
        return ProtectionCheck::Refused;
    }
    TakeProtectionStamp();
    return ProtectionCheck::LoggedInAgain;
}
