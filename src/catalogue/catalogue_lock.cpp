#include "catalogue/catalogue_lock.h"

#include "base/app_context.h"
#include "catalogue/main_window.h"
#include "mainform/main_form.h"
#include "protection/code_cipher.h"
#include "protection/derived_key.h"
#include "protection/login.h"
#include "protection/password_session.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
constexpr int kMsPerMinute = 60 * 1000;
constexpr int kEventsAfterWait = 255;

bool locked = false;

bool ChangesPending() {
    return EZ_ISFORM(kMainForm) && EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved) != 0;
}

// The LOGIN window was closed (or given up on) while locked: the program
// closes, asking first about pending changes as a close does unlocked. Their
// save needs the key, so a Yes goes back to the password. True when the
// program is to end.
bool CloseFromTheLock(bool& saveAfterUnlock) {
    if (!ChangesPending()) {
        return true;
    }
    const int answer = EZ_MSGBOX(
        kLoginForm, "Changes have been made but not saved|Do you want to Save changes first?{!}",
        "Save Changes First", "YN");
    if (answer == 1) {
        EZ_MSGBOX(kLoginForm, "Give the password to save the changes.", "Save Changes First", "Ok");
        saveAfterUnlock = true;
        return false;
    }
    if (answer == 0) {
        EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 0);
        return true;
    }
    return false;  // Escape: the lock stays
}

void EndProgram() {
    EZ_SHOWHIDDENFORMS();
    EZ_UNLOADFORM(kMainForm);
}

// The password again; false when the program is to end instead.
bool WaitForPassword(bool& saveAfterUnlock) {
    for (;;) {
        const int result = RunLogin();
        if (EZ_ISFORM(kLoginForm)) {
            EZ_UNLOADFORM(kLoginForm);
        }
        EZ_DOEVENTS(kEventsAfterWait);
        if (result == kLoginAccepted) {
            return true;
        }
        if (CloseFromTheLock(saveAfterUnlock)) {
            return false;
        }
    }
}
}  // namespace

void LockCatalogue() {
    if (locked || !CatalogueHasPassword() || !EZ_ISFORM(kMainForm)) {
        return;
    }
    locked = true;
    EZ_CLEARCLIPBOARDSECRET();
    EZ_HIDEFORMS(kLoginForm);
    // Locked: the key text names a key that is not there, so nothing can be
    // opened or sealed (and no code written in plain text) until the login.
    WipeCurrentPassword();
    SetCurrentPassword(KeyHandle(KeySlot::kCurrent));
    bool saveAfterUnlock = false;
    const bool unlocked = WaitForPassword(saveAfterUnlock);
    locked = false;
    if (!unlocked) {
        WipeCurrentPassword();
        EndProgram();
        return;
    }
    EZ_SHOWHIDDENFORMS();
    if (saveAfterUnlock) {
        // The close asked for goes on now, with its questions, as unlocked.
        EZ_CLOSEOTHERFORMS("");
    }
}

bool CatalogueLocked() {
    return locked;
}

void ArmIdleLock() {
    const long minutes = CatalogueProtection().lockMinutes;
    if (minutes <= 0) {
        EZ_SETIDLEHANDLER(0, nullptr);
        return;
    }
    EZ_SETIDLEHANDLER(static_cast<int>(minutes * kMsPerMinute), [] { LockCatalogue(); });
}
