// The one place that calls libsodium: key derivation (Argon2id), the
// authenticated cipher of stored codes (XChaCha20-Poly1305), random bytes and
// memory for secrets that is locked against swapping and wiped when freed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sodium {

inline constexpr std::size_t kSaltBytes = 16;
inline constexpr std::size_t kKeyBytes = 32;
inline constexpr std::size_t kNonceBytes = 24;
inline constexpr std::size_t kTagBytes = 16;

// False when the library cannot start (no random source); nothing else here
// works then.
bool Initialise();

// Bytes held in memory of their own, locked against swapping and wiped when
// freed. Not copyable: a secret has one home.
class SecretBytes {
  public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size);  // zeroed
    explicit SecretBytes(std::string_view bytes);
    ~SecretBytes();
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const;
    // Wiped and freed: empty afterwards.
    void clear();

  private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

// What the key derivation costs: passes over memory of this many bytes.
struct KeyCost {
    unsigned long long passes = 0;
    std::size_t memoryBytes = 0;
};

// The cost of a new key: 3 passes over 64 MiB.
KeyCost StandardKeyCost();
// The smallest cost the library accepts (1 pass, 8 KiB).
KeyCost LeastKeyCost();

std::string RandomBytes(std::size_t count);

// Argon2id (version 1.3) of `password` with `salt` (kSaltBytes) into `length`
// bytes. False when the parameters are out of the library's range or the
// memory cannot be had; `key` is empty then.
bool DeriveKey(std::string_view password, std::string_view salt, KeyCost cost, std::size_t length,
               SecretBytes& key);

// `plain` enciphered and authenticated under `key` (kKeyBytes) with a fresh
// random nonce: nonce, cipher text, tag.
std::string Seal(const SecretBytes& key, std::string_view plain);
// The same with the nonce given (known-answer tests).
std::string SealWithNonce(const SecretBytes& key, std::string_view nonce, std::string_view plain);
// The plain text of a sealed value appended to `plain`; false (and nothing
// appended) when the value was not sealed under this key or any byte of it
// was changed.
bool Open(const SecretBytes& key, std::string_view sealed, std::string& plain);

// A 32-byte BLAKE2b digest of `bytes` (unkeyed when `key` is empty).
std::string Digest(std::string_view bytes, std::string_view key = {});
// SipHash-2-4 of `bytes` under a 16-byte `key` (8 bytes, appended to `out`):
// a cheap fingerprint of a short value.
void ShortHash(std::string_view bytes, const unsigned char* key, std::string& out);

// The bytes of `text` overwritten with zeros, then the text emptied.
void Wipe(std::string& text);

}  // namespace sodium
