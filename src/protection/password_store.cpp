/*
 * Encodes and decodes stored database passwords with RC4-drop-256 under a process-wide key text
 * held in a function-local static, built from the built-in key on first use and replaceable
 * through SetPasswordKey.
 */
#include "protection/password_store.h"

#include "protection/rc4.h"

#include <cstddef>

namespace {

std::string& PasswordKeyText() {
    static std::string key = BuiltInPasswordKey();
    return key;
}

}  // namespace

std::string EncodePassword(const std::string& password) {
    // An empty password stays empty instead of becoming keystream bytes.
    if (password.empty()) {
        return {};
    }
    return Rc4Drop256(password, PasswordKey());
}

std::string DecodePassword(const std::string& stored) {
    return Rc4Drop256(stored, PasswordKey());
}

const std::string& PasswordKey() {
    return PasswordKeyText();
}

void SetPasswordKey(const std::string& key) {
    PasswordKeyText() = key.empty() ? BuiltInPasswordKey() : key;
}

std::string BuiltInPasswordKey() {
    // Each character and the place it takes in the key. Changing either makes
    // every stored password of existing databases unreadable.
    static constexpr char kPieces[] = {'t', '~', '4', 'r', '-', 'q', 'Z', '!', 'i', '.',
                                       'u', 'a', 'K', 'c', '7', 'v', 'L', 'V', 'l', 'n'};
    static constexpr unsigned char kPlaces[] = {11, 6, 15, 14, 12, 16, 18, 17, 4,  2,
                                                9,  8, 0,  5,  13, 1,  3,  7,  10, 19};
    static_assert(sizeof kPieces == sizeof kPlaces);
    std::string key(sizeof kPieces, '\0');
    for (std::size_t i = 0; i < sizeof kPieces; ++i) {
        // Each piece lands at its listed place; the places must cover every index once, or some
        // byte stays zero.
        key[kPlaces[i]] = kPieces[i];
    }
    return key;
}
