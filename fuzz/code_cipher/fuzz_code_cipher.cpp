// The input is a stored code value and the password it is read with: the first
// byte gives the password's length (0-63), the rest is the stored value.
// Deciphering any value must run clean and never grow it beyond the frame; a
// code enciphered with a password deciphers to itself with that password.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "protection/code_cipher.h"
#include "protection/derived_key.h"

namespace {
void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t keyLength = std::min<std::size_t>(data[0] % 64, input.size());
    const std::string key = input.substr(0, keyLength);
    const std::string stored = input.substr(keyLength);
    // A key that names one of the program's key slots (it starts with a zero
    // byte, which no password typed or read as a line holds) is not a password.
    if (KeySlot slot; SlotOfHandle(key, slot)) {
        return 0;
    }

    const std::string code = DecipherText(stored, key.empty() ? std::string("k") : key);
    Require(code.size() <= stored.size());

    if (!key.empty()) {
        const std::string framed = EncipherText(stored, key);
        Require(framed.size() == StoredCodeLength(stored.size()));
        Require(DecipherText(framed, key) == stored);
    }
    return 0;
}
