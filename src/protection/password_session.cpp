/*
 * Tracks which protection the open catalogue has, from its loaded protection row (a function-local
 * static) and the stored pw setting, and checks or unlocks typed passwords against it; a derived
 * key in the row outranks pw. Checking only borrows the next slot, while unlocking fills the
 * current slot and makes its handle CurrentPassword, which then decides whether the server
 * password is sealed.
 */
#include "protection/password_session.h"

#include "base/app_context.h"
#include "protection/code_cipher.h"
#include "protection/derived_key.h"
#include "protection/password_store.h"
#include "protection/sodium/sodium_seam.h"

namespace {
ProtectionRow& LoadedRow() {
    static ProtectionRow row;
    return row;
}

bool MatchesStoredPassword(const std::string& typed) {
    std::string stored = DecodePassword(App().settings.pw);
    // Byte for byte: letter case matters and nothing is trimmed.
    const bool same = typed == stored;
    sodium::Wipe(stored);
    return same;
}

bool UnderDerivedKey() {
    KeySlot slot;
    return SlotOfHandle(CurrentPassword(), slot);
}
}  // namespace

void LoadCatalogueProtection() {
    ReadProtectionRow(LoadedRow());
}

const ProtectionRow& CatalogueProtection() {
    return LoadedRow();
}

void SetCatalogueProtection(const ProtectionRow& row) {
    LoadedRow() = row;
}

ProtectionKind CatalogueProtectionKind() {
    if (LoadedRow().HasDerivedKey()) {
        return ProtectionKind::kDerivedKey;
    }
    return App().settings.pw.empty() ? ProtectionKind::kNone : ProtectionKind::kPassword;
}

bool CatalogueHasPassword() {
    return CatalogueProtectionKind() != ProtectionKind::kNone;
}

bool IsCataloguePassword(const std::string& typed) {
    switch (CatalogueProtectionKind()) {
        case ProtectionKind::kPassword:
            return MatchesStoredPassword(typed);
        case ProtectionKind::kDerivedKey: {
            // The next slot is borrowed so the check leaves the current key installed; it is wiped
            // right after, whether the password was right or not.
            const bool right = UnlockDerivedKey(KeySlot::kNext, typed, LoadedRow());
            WipeDerivedKey(KeySlot::kNext);
            return right;
        }
        case ProtectionKind::kNone:
            break;
    }
    // With no protection only an empty text counts as the password.
    return typed.empty();
}

bool UnlockCatalogue(const std::string& typed) {
    switch (CatalogueProtectionKind()) {
        case ProtectionKind::kPassword:
            if (!MatchesStoredPassword(typed)) {
                return false;
            }
            SetCurrentPassword(typed);
            return true;
        case ProtectionKind::kDerivedKey:
            if (!UnlockDerivedKey(KeySlot::kCurrent, typed, LoadedRow())) {
                return false;
            }
            SetCurrentPassword(KeyHandle(KeySlot::kCurrent));
            return true;
        case ProtectionKind::kNone:
            break;
    }
    SetCurrentPassword("");
    return true;
}

std::string ServerPasswordShown(const std::string& stored) {
    // Sealed only while CurrentPassword is a derived key's handle; an empty value is kept empty
    // rather than sealed or opened.
    if (!UnderDerivedKey() || stored.empty()) {
        return stored;
    }
    return DecipherText(stored, CurrentPassword());
}

std::string ServerPasswordStored(const std::string& typed) {
    if (!UnderDerivedKey() || typed.empty()) {
        return typed;
    }
    return EncipherText(typed, CurrentPassword());
}

void InitialiseCryptography() {
    sodium::Initialise();
}

void ReleaseCryptography() {
    WipeCurrentPassword();
}
