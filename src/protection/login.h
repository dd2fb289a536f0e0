// The LOGIN window and the login of a catalogue that has a password: the
// password asked for before any code of that catalogue is deciphered, with at
// most three wrong passwords in one run of the program.
#pragma once

#include <string>

inline constexpr const char* kLoginForm = "LOGIN";

namespace loginid {
inline constexpr int kPassword = 100;
inline constexpr int kLogin = 105;
inline constexpr int kCancel = 110;
inline constexpr int kPrompt = 115;
inline constexpr int kStatusBar = 125;
}  // namespace loginid

// The outcomes of RunLogin (also held in AppContext::loginResult).
inline constexpr int kLoginWaiting = 0;
inline constexpr int kLoginAccepted = 99;
inline constexpr int kLoginGivenUp = -99;

// Shows the LOGIN window and processes events until the right password was
// given (99) or the user gave up (-99: Cancel, the close box or the third wrong
// password of the run). The caller unloads the window afterwards.
int RunLogin();

// Wrong passwords given in this run of the program, over every login.
int FailedLogins();

// The login of a catalogue whose settings row was just loaded: its protection
// read and, when it has a password, RunLogin until it has an answer, then the
// LOGIN window goes. The right password unlocks the catalogue (CurrentPassword,
// password_session.h). 99 or -99 with a password, 0 without. After -99
// nothing is unlocked.
int LoginToLoadedCatalogue();

void CreateLoginWindow(const std::string& parent);
void DesignLoginWindow();
void LoginWindowEvents(int id, int msg, int& value, int& cancel);

// Called after each login of a catalogue that let it in (with or without a
// password): the idle lock is armed for that catalogue.
void SetAfterLoginAction(void (*action)());

// Back to a fresh program: no wrong password counted.
void ResetLoginState();
