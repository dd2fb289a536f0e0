/*
 * Keeps two password-derived keys, one per slot, and the cost for new keys in function-local
 * statics. Making a key draws a fresh salt, derives, and seals a fixed check text under it into
 * the row; unlocking re-derives from the row's salt and cost and installs the key only when that
 * check opens to the same text. Callers name slots by handle texts, which SlotOfHandle maps back.
 */
#include "protection/derived_key.h"

#include <utility>

namespace {
// Sealed under every derived key: opening it proves the key (and so the
// password) right without anything from which the password can be recovered.
constexpr std::string_view kKeyCheckText = "korvane key check";

struct Slots {
    sodium::SecretBytes current;
    sodium::SecretBytes next;
};

Slots& Keys() {
    static Slots slots;
    return slots;
}

sodium::SecretBytes& KeyOf(KeySlot slot) {
    return slot == KeySlot::kCurrent ? Keys().current : Keys().next;
}

sodium::KeyCost& NewCost() {
    static sodium::KeyCost cost = sodium::StandardKeyCost();
    return cost;
}

bool Derive(std::string_view password, const ProtectionRow& row, sodium::SecretBytes& key) {
    // A row with no cost, or a negative one, would wrap on the unsigned casts below, so it is
    // refused before deriving.
    if (row.passes <= 0 || row.memoryBytes <= 0) {
        return false;
    }
    const sodium::KeyCost cost{static_cast<unsigned long long>(row.passes),
                               static_cast<std::size_t>(row.memoryBytes)};
    return sodium::DeriveKey(password, row.salt, cost, sodium::kKeyBytes, key);
}
}  // namespace

const std::string& KeyHandle(KeySlot slot) {
    using namespace std::string_literals;
    // The s suffix keeps the leading zero byte; built from a plain char pointer, the text would
    // end there and both handles would be empty.
    static const std::string current = "\0derived key: current"s;
    static const std::string next = "\0derived key: next"s;
    return slot == KeySlot::kCurrent ? current : next;
}

bool SlotOfHandle(std::string_view key, KeySlot& slot) {
    for (KeySlot candidate : {KeySlot::kCurrent, KeySlot::kNext}) {
        if (key == KeyHandle(candidate)) {
            slot = candidate;
            return true;
        }
    }
    return false;
}

bool HasDerivedKey(KeySlot slot) {
    return !KeyOf(slot).empty();
}

bool UnlockDerivedKey(KeySlot slot, std::string_view password, const ProtectionRow& row) {
    sodium::SecretBytes key;
    if (!row.HasDerivedKey() || !Derive(password, row, key)) {
        return false;
    }
    std::string check;
    // A derivation that succeeds with a wrong password still fails here: the check text would not
    // open, or would open to something else.
    if (!sodium::Open(key, row.keyCheck, check) || check != kKeyCheckText) {
        return false;
    }
    // Installed only after the check passes, so a wrong try leaves the slot's previous key
    // untouched.
    KeyOf(slot) = std::move(key);
    return true;
}

bool MakeDerivedKey(KeySlot slot, std::string_view password, ProtectionRow& row) {
    row.salt = sodium::RandomBytes(sodium::kSaltBytes);
    row.passes = static_cast<long long>(NewCost().passes);
    row.memoryBytes = static_cast<long long>(NewCost().memoryBytes);
    sodium::SecretBytes key;
    if (!Derive(password, row, key)) {
        row.keyCheck.clear();
        return false;
    }
    row.keyCheck = sodium::Seal(key, kKeyCheckText);
    KeyOf(slot) = std::move(key);
    return true;
}

void PromoteNextKey() {
    Keys().current = std::move(Keys().next);
}

void WipeDerivedKey(KeySlot slot) {
    KeyOf(slot).clear();
}

void WipeDerivedKeys() {
    WipeDerivedKey(KeySlot::kCurrent);
    WipeDerivedKey(KeySlot::kNext);
}

std::string SealCode(KeySlot slot, std::string_view plain) {
    const sodium::SecretBytes& key = KeyOf(slot);
    // Without a key the result is empty text, not the plain code.
    return key.empty() ? std::string() : sodium::Seal(key, plain);
}

void AppendOpenedCode(KeySlot slot, std::string_view stored, std::string& out) {
    if (!sodium::Open(KeyOf(slot), stored, out)) {
        out += kDamagedCode;
    }
}

void WipeText(std::string& text) {
    sodium::Wipe(text);
}

sodium::KeyCost NewKeyCost() {
    return NewCost();
}

void SetNewKeyCost(sodium::KeyCost cost) {
    NewCost() = cost;
}
