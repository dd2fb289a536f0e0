// Moving every stored registration code of the open catalogue from one password
// to another (or to or from plain text), with its progress window.
#pragma once

#include <functional>
#include <string>

#include "db/protection_row.h"

inline constexpr const char* kChangeEncryptionForm = "CHANGEENCRYPTION";

namespace changeencryptionid {
inline constexpr int kCaption = 100;
inline constexpr int kProgressBar = 110;
}  // namespace changeencryptionid

// Records done out of the record count; called once with (0, count) first.
using ReencipherProgress = std::function<void(long long done, long long total)>;

// The pass itself, without a window: each non-empty code field of every
// licence is deciphered under `oldPassword` (when set) and enciphered under
// `newPassword` (when set), and the stored password becomes that of
// `newPassword` - all in one transaction, so a failure or a killed process
// leaves every code under the old password with the old stored password, or
// every code under the new one with the new. Afterwards the file is compacted,
// so no earlier copy of a code stays in it. 1 on success; -1 after a failing
// statement was reported and everything rolled back.
//
// Either key may be a derived key's handle (derived_key.h): the codes and the
// server password are then opened or sealed with that key, and for a new
// derived key `newKeyRow` holds its salt, cost and key check, written to the
// protection row in the same transaction (with a `pw` no password matches).
// App().settings.pw follows what was stored.
int ReencipherCatalogue(const std::string& oldPassword, const std::string& newPassword,
                        const ReencipherProgress& progress,
                        const ProtectionRow* newKeyRow = nullptr);

// The pass from CurrentPassword to `newPassword` under the progress window
// "CHANGEENCRYPTION", then the success message. CurrentPassword is not changed;
// the caller unloads the window whatever the result.
int ReencryptDatabase(const std::string& newPassword, const ProtectionRow* newKeyRow = nullptr);

// The progress window of a password change, "CHANGEENCRYPTION".
void CreateChangeEncryptionWindow(const std::string& parent);
void DesignChangeEncryptionWindow();
void ChangeEncryptionWindowEvents(int id, int msg, int& value, int& cancel);
