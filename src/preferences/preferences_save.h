// The save button of the Preferences window: the window into SystemSettings,
// the password step (set, change or remove the password, re-enciphering every
// code) and the settings row written back.
#pragma once

#include <string>

// Button 360. Ends early (nothing written, the window stays) when the password
// step refuses or the user declines the re-encryption.
void SavePreferences();

// The move button: a catalogue under the old protection moves to a key derived
// from its password, every code with it, in one transaction (after a Yes).
void MoveToNewProtection();

// The password rules of the window.
bool PasswordTooShort(const std::string& password);  // non-empty, under 5 characters
bool PasswordsMatch();                               // boxes 230 and 235 hold the same
void ShowPasswordTooShort();                         // message, focus in 230
void ShowPasswordMismatch();                         // message, focus in 235
