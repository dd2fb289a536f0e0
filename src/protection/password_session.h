// The password of the open catalogue for this run of the program: which
// protection the catalogue has, the check of a typed password against it,
// what it unlocks, and the lifetime of the cryptography facility.
#pragma once

#include <string>

#include "db/protection_row.h"

enum class ProtectionKind {
    kNone,        // codes in plain text
    kPassword,    // the old protection: `pw` and codes keyed by the password
    kDerivedKey,  // a key derived from the password (Argon2id), sealed codes
};

// The protection row of the catalogue whose settings row was just loaded.
void LoadCatalogueProtection();
const ProtectionRow& CatalogueProtection();
// The row as written by the caller (after a change of protection).
void SetCatalogueProtection(const ProtectionRow& row);
ProtectionKind CatalogueProtectionKind();
bool CatalogueHasPassword();

// True when `typed` is the catalogue's password; nothing is unlocked.
bool IsCataloguePassword(const std::string& typed);
// The same, and on success what the password unlocks becomes current
// (CurrentPassword: the password under the old protection, the derived key's
// handle under the new one).
bool UnlockCatalogue(const std::string& typed);

// ServerPW as shown in Preferences, and as stored from what was typed there:
// sealed under the derived key when the catalogue has one, else as typed.
std::string ServerPasswordShown(const std::string& stored);
std::string ServerPasswordStored(const std::string& typed);

// The cryptography facility is self-contained: setting it up and releasing it
// only bracket its use.
void InitialiseCryptography();
void ReleaseCryptography();
