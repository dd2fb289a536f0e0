// korvane --catalogue FILE --set-password: three lines from standard input (the
// current password, empty when there is none; the new one; the new one again)
// set, change or remove the catalogue's password as Preferences does, so that
// a protected catalogue can be made in a script. Typing is not echoed on a
// terminal.
#include <iostream>
#include <string>

#ifndef _WIN32
#include <termios.h>
#include <unistd.h>
#endif

#include "cli/cli_catalogue.h"
#include "cli/cli_verb.h"
#include "preferences/preferences_save.h"
#include "protection/code_cipher.h"
#include "protection/derived_key.h"
#include "protection/password_change.h"
#include "protection/password_session.h"
#include "protection/reencrypt.h"

namespace {
constexpr const char* kSetPasswordOption = "set-password";

// Standard input without echo while this lives, when it is a terminal.
class NoEcho {
  public:
    NoEcho() {
#ifndef _WIN32
        if (isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            active_ = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
        }
#endif
    }
    ~NoEcho() {
#ifndef _WIN32
        if (active_) {
            tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
        }
#endif
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

  private:
#ifndef _WIN32
    termios saved_{};
#endif
    bool active_ = false;
};

int Fail(const std::string& reason) {
    std::cerr << reason << "\n";
    return cliexit::kFailed;
}

// The two new lines; false after telling why.
bool ReadNewPassword(std::string& password) {
    password = ReadPasswordLine(std::cin);
    std::string again = ReadPasswordLine(std::cin);
    const bool same = password == again;
    WipeText(again);
    if (!same) {
        return Fail("The new passwords do not match; nothing was done.") == cliexit::kDone;
    }
    if (PasswordTooShort(password)) {
        return Fail("Passwords must be at least 5 characters long; nothing was done.") ==
               cliexit::kDone;
    }
    return true;
}

int MoveTo(const std::string& password) {
    const bool derived = !password.empty() && !CatalogueProtection().keepOldProtection;
    ProtectionRow row;
    std::string newKey;
    int result = -1;
    if (PrepareKeyFor(password, derived, row, newKey)) {
        result = ReencipherCatalogue(CurrentPassword(), newKey, nullptr, derived ? &row : nullptr);
    }
    FinishPasswordChange(result == 1, password, derived, row);
    if (result != 1) {
        return Fail("Unable to (re)Encrypt the database; nothing was changed.");
    }
    std::cout << (password.empty() ? "The password was removed.\n" : "The password was set.\n");
    return cliexit::kDone;
}

int SetPassword(const CliArguments& arguments) {
    if (arguments.value(kCatalogueOption).empty()) {
        return Fail("--set-password needs --catalogue FILE.");
    }
    NoEcho quiet;
    // A protected catalogue is logged in with the first line, as any verb is.
    CliArguments withPassword = arguments;
    withPassword.given[kPasswordStdinOption] = "";
    if (OpenCliCatalogue(withPassword) != cliexit::kDone) {
        CloseCliCatalogue();
        return cliexit::kFailed;
    }
    int status = cliexit::kDone;
    if (!CatalogueHasPassword() && !ReadPasswordLine(std::cin).empty()) {
        status = Fail("The catalogue has no password: the first line must be empty.");
    }
    std::string password;
    if (status == cliexit::kDone) {
        status = ReadNewPassword(password) ? MoveTo(password) : cliexit::kFailed;
    }
    WipeText(password);
    CloseCliCatalogue();
    return status;
}
}  // namespace

CliVerb SetPasswordVerb() {
    return {kSetPasswordOption,
            "",
            "Set, change or remove the catalogue's password: three lines on standard input, the "
            "current password (an empty line when there is none), the new one and the new one "
            "again. An empty new password removes the protection.",
            false,
            {},
            SetPassword};
}
