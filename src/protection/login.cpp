#include "protection/login.h"

#include "base/app_context.h"
#include "protection/code_cipher.h"
#include "protection/password_session.h"
#include "protection/sodium/sodium_seam.h"
#include "ui/ez.h"

namespace {
constexpr int kEventsPerWait = 200;
constexpr int kEventsAfterWait = 255;
// The third wrong password of a run ends it.
constexpr int kAllowedFailures = 2;

int failedLogins = 0;
void (*afterLogin)() = nullptr;

void RunAfterLoginAction() {
    if (afterLogin != nullptr) {
        afterLogin();
    }
}

void SetLoginResult(int result) {
    App().loginResult = result;
}

void CheckPassword() {
    std::string typed = EZ_GETTEXT(kLoginForm, loginid::kPassword);
    const bool accepted = UnlockCatalogue(typed);
    sodium::Wipe(typed);
    if (accepted) {
        EZ_SETTEXT(kLoginForm, loginid::kPassword, "");
        SetLoginResult(kLoginAccepted);
        return;
    }
    EZ_SETSBTEXT(kLoginForm, loginid::kStatusBar, 1, "Password is not correct");
    EZ_SETTEXT(kLoginForm, loginid::kPassword, "");
    EZ_FOCUS(kLoginForm, loginid::kPassword);
    ++failedLogins;
    if (failedLogins > kAllowedFailures) {
        SetLoginResult(kLoginGivenUp);
    }
}
}  // namespace

void CreateLoginWindow(const std::string& parent) {
    EZ_FORM(kLoginForm, parent, App().programName, 0, 0, 28, 6, "CT");
}

void DesignLoginWindow() {
    // Everything above the status bar, which takes the bottom line.
    EZ_LABEL(loginid::kPrompt, 1.5, 0.25, 25, 1, "Enter Your Password", "");
    EZ_TEXT(loginid::kPassword, 1.5, 1.25, 25, 1.25, "", "*EST");
    EZ_ODBUTTON(loginid::kLogin, 3, 2.75, 10, 1.375, "Login", "T");
    EZ_ODBUTTON(loginid::kCancel, 15, 2.75, 10, 1.375, "Cancel", "T");
    EZ_STATUSBAR(loginid::kStatusBar, "", "");
    // Enter in the password box logs in, as the button does.
    EZ_SETKEYCLICK(kLoginForm, loginid::kPassword, "Return", loginid::kLogin);
}

void LoginWindowEvents(int id, int msg, int& value, int& cancel) {
    (void)value;
    (void)cancel;
    // The toolkit paints the owner-drawn buttons raised itself.
    switch (id) {
        case 0:
            if (msg == EZ_Loaded) {
                EZ_FOCUS(kLoginForm, loginid::kPassword);
            } else if (msg == EZ_Close && App().loginResult == kLoginWaiting) {
                // The close box gives up, as Cancel does: the wait must not
                // outlive its window.
                SetLoginResult(kLoginGivenUp);
            }
            break;
        case loginid::kLogin:
            if (msg == EZ_Click) {
                CheckPassword();
            }
            break;
        case loginid::kCancel:
            if (msg == EZ_Click) {
                SetLoginResult(kLoginGivenUp);
            }
            break;
        default:
            break;
    }
}

int RunLogin() {
    SetLoginResult(kLoginWaiting);
    CreateLoginWindow("");
    while (App().loginResult == kLoginWaiting) {
        if (!EZ_ISFORM(kLoginForm)) {
            SetLoginResult(kLoginGivenUp);
            break;
        }
        EZ_DOEVENTS(kEventsPerWait);
    }
    return App().loginResult;
}

int FailedLogins() {
    return failedLogins;
}

int LoginToLoadedCatalogue() {
    // Nothing of the catalogue open before stays unlocked.
    WipeCurrentPassword();
    LoadCatalogueProtection();
    if (!CatalogueHasPassword()) {
        SetLoginResult(kLoginWaiting);
        RunAfterLoginAction();
        return 0;
    }
    do {
        RunLogin();
        EZ_DOEVENTS(kEventsAfterWait);
    } while (App().loginResult == kLoginWaiting);
    if (EZ_ISFORM(kLoginForm)) {
        EZ_UNLOADFORM(kLoginForm);
    }
    if (App().loginResult != kLoginAccepted) {
        // Nothing of this catalogue may be deciphered after a refused login.
        WipeCurrentPassword();
    } else {
        RunAfterLoginAction();
    }
    return App().loginResult;
}

void SetAfterLoginAction(void (*action)()) {
    afterLogin = action;
}

void ResetLoginState() {
    failedLogins = 0;
}
