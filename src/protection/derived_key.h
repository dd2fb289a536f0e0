// The keys derived from passwords in this run: the catalogue's current key
// and, while a password change moves the codes, the next one. Each lives in
// locked memory and is wiped when replaced, when the catalogue locks and when
// it closes. The password itself is never kept: only what it derives.
//
// The code cipher's callers name a derived key by a handle text (see
// code_cipher.h); the handle is no secret and selects the key held here.
#pragma once

#include <string>
#include <string_view>

#include "db/protection_row.h"
#include "protection/sodium/sodium_seam.h"

enum class KeySlot { kCurrent, kNext };

// Stands in a stored code that was changed or is not under this key, where
// the list, the page, the search and the export show the code.
inline constexpr const char* kDamagedCode = "{Damaged}";

// The handle text of a slot: never a typeable password (it starts with a
// zero byte).
const std::string& KeyHandle(KeySlot slot);
// The slot a key text names; false for a password or an empty text.
bool SlotOfHandle(std::string_view key, KeySlot& slot);

bool HasDerivedKey(KeySlot slot);

// A key of the slot, derived from `password` with the salt and cost of `row`,
// installed when it opens the row's key check. False (and nothing installed)
// for a wrong password or a row without a key.
bool UnlockDerivedKey(KeySlot slot, std::string_view password, const ProtectionRow& row);

// A fresh salt, the cost for new keys, the key derived from `password` with
// them (installed in the slot) and its key check: the key columns of the row
// that will hold it. False when the key could not be derived.
bool MakeDerivedKey(KeySlot slot, std::string_view password, ProtectionRow& row);

// The next key becomes the current one (the old current one is wiped).
void PromoteNextKey();
void WipeDerivedKey(KeySlot slot);
void WipeDerivedKeys();

// A code sealed under the slot's key (empty without a key).
std::string SealCode(KeySlot slot, std::string_view plain);
// A stored code opened under the slot's key and appended to `out`; kDamagedCode
// is appended instead when it does not open.
void AppendOpenedCode(KeySlot slot, std::string_view stored, std::string& out);

// A text that held a secret (a typed password) overwritten, then emptied.
void WipeText(std::string& text);

// The cost of keys made from now on: the standard one unless replaced (tests
// use the least one, and say so in the catalogue they make, so every test does
// not pay for a full derivation).
sodium::KeyCost NewKeyCost();
void SetNewKeyCost(sodium::KeyCost cost);
