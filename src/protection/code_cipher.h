// The registration-code cipher. A code is stored as the CBC encipherment (zero
// initial chaining value) of a frame: two random 31-bit words R1 and R2, the
// code's byte count n, the code bytes and zero padding to a multiple of 8 bytes
// (R1, R2 and n little-endian). The frame's random first block acts as the
// initialisation vector. The block cipher is Blowfish with the dealt S-box
// layout, keyed directly by the database password.
//
// The key schedules of the last two keys are cached, so a run of calls with one
// password pays for it once. Process-wide state; one thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The frame enciphered under `key`: a byte string of 16 bytes or more, a
// multiple of 8, holding any byte values.
std::string EncipherText(const std::string& text, const std::string& key);

// The code inside a stored value. A value that cannot be a stored code (length
// not a multiple of 8, shorter than 16, or a length word that does not fit the
// frame) is returned unchanged. A wrong key gives meaningless bytes or the value
// unchanged; nothing detects it.
std::string DecipherText(const std::string& stored, const std::string& key);

// DecipherText of `stored` appended to `out`, for readers of many codes in a
// row: no text of its own is made for each.
void AppendDecipheredText(std::string_view stored, const std::string& key, std::string& out);

// The writers' entry point: enciphers `value` under `password`, or under
// CurrentPassword() when `password` is empty. Empty when the value or both
// passwords are empty.
std::string EncryptCode(const std::string& value, const std::string& password);

// The key text of the open database's codes; empty means codes are stored in
// plain text. Under the old protection it is the password itself; under the
// derived-key protection it is the handle of the current derived key
// (derived_key.h), and the functions above seal and open with that key: a
// changed value then reads as kDamagedCode, never as another code.
const std::string& CurrentPassword();
void SetCurrentPassword(const std::string& password);
// The key text, the key schedules made from it and the derived keys wiped
// from memory (a lock or a close of the catalogue).
void WipeCurrentPassword();

// Back to a fresh program: no key scheduled, empty CurrentPassword, the
// built-in PasswordKey.
void ResetCipherState();

// The number of framed bytes a code of `codeLength` bytes is stored in.
std::size_t StoredCodeLength(std::size_t codeLength);

namespace detail {
// EncipherText with the frame's random words given (tests fix them).
std::string EncipherTextWithRandom(const std::string& text, const std::string& key,
                                   std::uint32_t r1, std::uint32_t r2);
}  // namespace detail
