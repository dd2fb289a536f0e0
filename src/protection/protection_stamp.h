// The protection of the open catalogue as this copy of the program logged in
// with it. Another copy (or another user of a shared file) may change the
// password while this one runs; codes written then under the old key, or in
// plain text into a protected catalogue, could be read under neither. So every
// write of a code first checks that the protection is still the one taken.
#pragma once

#include <optional>
#include <string>

// The catalogue's protection as stored now: one text that changes whenever the
// key of its codes changes: the stored password bytes and, under a key derived
// from the password, that key's check value. Nothing when it cannot be read.
std::optional<std::string> ReadProtectionStamp();

// Takes the open catalogue's protection as the one this copy works under: after
// a login, and after this copy moved the codes to another key itself.
void TakeProtectionStamp();
// The protection taken ("" before any was taken, or for none).
const std::string& LoggedInProtection();
void ForgetProtectionStamp();

// True when the catalogue's protection is still the one taken. A stamp that
// cannot be read counts as unchanged: the write that follows reports the
// failure of the catalogue itself.
bool ProtectionUnchanged();

enum class ProtectionCheck {
    Unchanged,      // go on writing
    LoggedInAgain,  // changed underneath; the user gave the new password
    Refused,        // changed underneath; no password given: write nothing
};

// Before codes are written: when the protection changed underneath, says so on
// `form`, keeps everything as it is and asks for the catalogue's password
// again.
ProtectionCheck ConfirmProtectionBeforeWriting(const std::string& form);
