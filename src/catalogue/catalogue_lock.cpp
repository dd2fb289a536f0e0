#include "catalogue/catalogue_lock.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "base/app_context.h"
#include "catalogue/asset_page.h"
#include "catalogue/licence_list.h"
#include "catalogue/main_window.h"
#include "catalogue/page_record.h"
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

// The page's code boxes, in the order of CodeColumns().
constexpr int kCodeBoxes[] = {mainid::kRegKey, mainid::kKeyValue1, mainid::kKeyValue2,
                              mainid::kKeyValue3};
// The boxes emptied by the lock, to be filled again after it.
std::vector<int> emptiedBoxes;

struct LockSteps {
    LockStep hide;
    LockStep show;
};
std::vector<LockSteps>& OtherWindows() {
    static std::vector<LockSteps> steps;
    return steps;
}

// A box set by the program, not typed: the page does not count it as a change.
void SetQuietly(int id, const std::string& text) {
    const long unsaved = EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved);
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, -8);
    EZ_SETTEXT(kMainForm, id, text);
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, unsaved);
}

// While locked no window holds a code of the catalogue: the list is emptied,
// and so is each code box of the page that shows the code as it was loaded,
// with the page's own record of those codes. A code typed and not saved yet
// stays in its box: nothing typed is lost by a lock.
void HideCodes() {
    emptiedBoxes.clear();
    for (const LockSteps& steps : OtherWindows()) {
        steps.hide();
    }
    if (!EZ_ISFORM(kMainForm)) {
        return;
    }
    StopReadingListInSlices();
    EZ_CLEAR(kMainForm, mainid::kLicenceList);
    ForgetSearchedCodes();
    HideAssetCodes();
    PageRecord& record = ShownPageRecord();
    if (!record.loaded) {
        return;
    }
    for (std::size_t i = 0; i < std::size(kCodeBoxes); ++i) {
        const int id = kCodeBoxes[i];
        std::string shown = EZ_GETTEXT(kMainForm, id);
        std::string& loaded = record.shown[id];
        if (shown == loaded && !shown.empty()) {
            SetQuietly(id, "");
            emptiedBoxes.push_back(id);
        }
        WipeText(shown);
        WipeText(loaded);
        WipeText(record.plain[CodeColumns()[i]]);
    }
}

// The codes again, read from the page's stored record under the key given.
void ShowCodes() {
    for (const LockSteps& steps : OtherWindows()) {
        steps.show();
    }
    if (!EZ_ISFORM(kMainForm)) {
        return;
    }
    PageRecord& record = ShownPageRecord();
    if (record.loaded) {
        for (std::size_t i = 0; i < std::size(kCodeBoxes); ++i) {
            const int id = kCodeBoxes[i];
            const std::string& column = CodeColumns()[i];
            const std::string& stored = record.stored[column];
            const std::string plain = CurrentPassword().empty() || stored.empty()
                                          ? stored
                                          : DecipherText(stored, CurrentPassword());
            record.plain[column] = plain;
            const bool emptied =
                std::find(emptiedBoxes.begin(), emptiedBoxes.end(), id) != emptiedBoxes.end();
            if (emptied) {
                SetQuietly(id, plain);
            }
            record.shown[id] = emptied ? PageValue(id) : plain;
        }
    }
    emptiedBoxes.clear();
    ShowAssetCodes();
    FillLicenceList();
}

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
    HideCodes();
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
    ShowCodes();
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

void AddLockSteps(LockStep hide, LockStep show) {
    for (const LockSteps& steps : OtherWindows()) {
        if (steps.hide == hide && steps.show == show) {
            return;
        }
    }
    OtherWindows().push_back({hide, show});
}
