// A new password for the open catalogue, shared by Preferences and the command
// line: the key the codes move to, prepared before the pass that moves them,
// and made the catalogue's own after it.
#pragma once

#include <string>

#include "db/protection_row.h"

// The key text the codes move to for `password`: with `derived`, a key derived
// from it (its salt, cost and check put into `row`) named by its handle;
// otherwise the password itself ("" for none). False when no key could be
// derived.
bool PrepareKeyFor(const std::string& password, bool derived, ProtectionRow& row,
                   std::string& newKey);

// After the pass: on success what was prepared becomes the catalogue's current
// protection (CurrentPassword, the key, the protection row); on failure the
// prepared key is wiped and everything stays as it was.
void FinishPasswordChange(bool succeeded, const std::string& password, bool derived,
                          ProtectionRow row);
