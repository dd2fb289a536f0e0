/*
 * Brackets a password change: PrepareKeyFor runs first, starting from the loaded protection row
 * and, for a derived key, filling the next slot; FinishPasswordChange runs after the pass with
 * that row, promoting or wiping the next key.
 */
#include "protection/password_change.h"

#include "protection/code_cipher.h"
#include "protection/derived_key.h"
#include "protection/password_session.h"

bool PrepareKeyFor(const std::string& password, bool derived, ProtectionRow& row,
                   std::string& newKey) {
    row = CatalogueProtection();
    newKey = password;
    if (!derived) {
        return true;
    }
    if (!MakeDerivedKey(KeySlot::kNext, password, row)) {
        return false;
    }
    newKey = KeyHandle(KeySlot::kNext);
    return true;
}

void FinishPasswordChange(bool succeeded, const std::string& password, bool derived,
                          ProtectionRow row) {
    if (!succeeded) {
        WipeDerivedKey(KeySlot::kNext);
        return;
    }
    if (derived) {
        PromoteNextKey();
        SetCurrentPassword(KeyHandle(KeySlot::kCurrent));
    } else {
        // A row emptied of key columns marks the return to password protection.
        row.salt.clear();
        row.keyCheck.clear();
        row.passes = 0;
        row.memoryBytes = 0;
        WipeDerivedKeys();
        SetCurrentPassword(password);
    }
    SetCatalogueProtection(row);
}
