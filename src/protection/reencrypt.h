// Moving every stored registration code of the open catalogue from one password
// to another (or to or from plain text), with its progress window.
#pragma once

#include <functional>
#include <string>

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
int ReencipherCatalogue(const std::string& oldPassword, const std::string& newPassword,
                        const ReencipherProgress& progress);

// The pass from CurrentPassword to `newPassword` under the progress window
// "CHANGEENCRYPTION", then the success message. CurrentPassword is not changed;
// the caller unloads the window whatever the result.
int ReencryptDatabase(const std::string& newPassword);

void DesignChangeEncryptionWindow();
void ChangeEncryptionWindowEvents(int id, int msg, int& value, int& cancel);
