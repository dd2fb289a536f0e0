/*
 * Wraps libsodium for the program's secrets. SecretBytes keeps key material in sodium-allocated
 * memory that is wiped when freed, and DeriveKey fills one from a password with Argon2id. Seal and
 * Open encipher and authenticate short values with XChaCha20-Poly1305, laid out as nonce, cipher
 * text and tag. SecretBytes, RandomBytes, DeriveKey and the nonce pool call Initialise before
 * using the library, and when it fails they return an empty, zero-filled or false result. Seal
 * draws its nonces from a per-thread random pool, so many seals cost few requests to the system's
 * random source.
 */
#include "protection/sodium/sodium_seam.h"

#include <sodium.h>

#include <cstring>
#include <utility>

namespace sodium {

// sodium_init returns 0 on its first success and 1 when already started, so repeated calls count
// as success; only -1 is failure.
bool Initialise() {
    return sodium_init() >= 0;
}

// A size of zero, a failed start or a failed sodium_malloc leaves the object empty, because size_
// is set only once memory was obtained; callers can compare size() with the size they asked for.
SecretBytes::SecretBytes(std::size_t size) {
    if (size == 0 || !Initialise()) {
        return;
    }
    data_ = static_cast<unsigned char*>(sodium_malloc(size));
    if (data_ != nullptr) {
        size_ = size;
        sodium_memzero(data_, size_);
    }
}

// Copies only when the sized constructor got the full size, so an empty view or a failed
// allocation gives an empty object, never a partial copy.
SecretBytes::SecretBytes(std::string_view bytes) : SecretBytes(bytes.size()) {
    if (size_ == bytes.size() && size_ > 0) {
        std::memcpy(data_, bytes.data(), size_);
    }
}

SecretBytes::~SecretBytes() {
    clear();
}

// The source is left empty, so its destructor frees nothing a second time.
SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        // The secret held now is wiped and freed before the other's is taken over, so nothing
        // leaks.
        clear();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

// Points into the locked memory: it is valid only while this object keeps it, and it has no
// terminating null.
std::string_view SecretBytes::view() const {
    return {reinterpret_cast<const char*>(data_), size_};
}

void SecretBytes::clear() {
    if (data_ != nullptr) {
        sodium_free(data_);  // wipes before it frees
    }
    data_ = nullptr;
    size_ = 0;
}

KeyCost StandardKeyCost() {
    // Memory is given in bytes: 64 * 1024 * 1024 = 67108864.
    return {3, 64u * 1024u * 1024u};
}

KeyCost LeastKeyCost() {
    return {crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
}

std::string RandomBytes(std::size_t count) {
    // When the library cannot start, the result is count zero bytes.
    std::string bytes(count, '\0');
    if (Initialise()) {
        randombytes_buf(bytes.data(), bytes.size());
    }
    return bytes;
}

bool DeriveKey(std::string_view password, std::string_view salt, KeyCost cost, std::size_t length,
               SecretBytes& key) {
    // Cleared first, so every false return leaves key empty.
    key.clear();
    if (salt.size() != crypto_pwhash_argon2id_SALTBYTES || !Initialise()) {
        return false;
    }
    // Derived into a temporary and moved into key only on success, so key never holds a partly
    // written result; the size check catches a failed allocation.
    SecretBytes derived(length);
    if (derived.size() != length ||
        crypto_pwhash_argon2id(derived.data(), length, password.data(), password.size(),
                               reinterpret_cast<const unsigned char*>(salt.data()), cost.passes,
                               cost.memoryBytes, crypto_pwhash_argon2id_ALG_ARGON2ID13) != 0) {
        return false;
    }
    key = std::move(derived);
    return true;
}

std::string SealWithNonce(const SecretBytes& key, std::string_view nonce, std::string_view plain) {
    // These tie the header's sizes to the library's, so a mismatch stops the build.
    static_assert(kKeyBytes == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
    static_assert(kNonceBytes == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    static_assert(kTagBytes == crypto_aead_xchacha20poly1305_ietf_ABYTES);
    // A wrong key or nonce size gives an empty string.
    if (key.size() != kKeyBytes || nonce.size() != kNonceBytes) {
        return {};
    }
    // Room for nonce, cipher text and tag: a 10-byte plain gives 24 + 10 + 16 = 50 bytes.
    std::string sealed(kNonceBytes + plain.size() + kTagBytes, '\0');
    std::memcpy(sealed.data(), nonce.data(), kNonceBytes);
    unsigned long long sealedLength = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char*>(sealed.data() + kNonceBytes), &sealedLength,
        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nullptr, 0, nullptr,
        reinterpret_cast<const unsigned char*>(nonce.data()), key.data());
    // sealedLength is cipher text plus tag as the library reports it.
    sealed.resize(kNonceBytes + sealedLength);
    return sealed;
}

namespace {
// Nonces are taken from a pool that the system's random source fills for 170
// at a time: one request to the system where a pass over a catalogue seals
// hundreds of thousands of codes (one request each cost more than the sealing
// itself). Each nonce leaves the pool once; its bytes there are wiped.
std::string NextNonce() {
    // 170 nonces of 24 bytes is 4080 bytes for each refill.
    constexpr std::size_t kPoolBytes = 170 * kNonceBytes;
    thread_local unsigned char pool[kPoolBytes];
    // Starts as fully taken, so the first call on each thread fills the pool.
    thread_local std::size_t taken = kPoolBytes;
    // Refills once fewer than one nonce's bytes remain, which happens right after the 170th nonce.
    if (taken + kNonceBytes > kPoolBytes) {
        if (!Initialise()) {
            return std::string(kNonceBytes, '\0');
        }
        randombytes_buf(pool, kPoolBytes);
        taken = 0;
    }
    std::string nonce(reinterpret_cast<const char*>(pool + taken), kNonceBytes);
    sodium_memzero(pool + taken, kNonceBytes);
    taken += kNonceBytes;
    return nonce;
}
}  // namespace

std::string Seal(const SecretBytes& key, std::string_view plain) {
    return SealWithNonce(key, NextNonce(), plain);
}

bool Open(const SecretBytes& key, std::string_view sealed, std::string& plain) {
    // Anything shorter than nonce plus tag cannot be a sealed value.
    if (key.size() != kKeyBytes || sealed.size() < kNonceBytes + kTagBytes) {
        return false;
    }
    // Deciphers after what plain already holds: with 5 bytes in plain and a 50-byte sealed value,
    // bodyLength is 26 and plain grows to 5 + 26 - 16 = 15.
    const std::size_t start = plain.size();
    const std::size_t bodyLength = sealed.size() - kNonceBytes;
    plain.resize(start + bodyLength - kTagBytes);
    unsigned long long plainLength = 0;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data());
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data() + start), &plainLength, nullptr,
            nonce + kNonceBytes, bodyLength, nullptr, 0, nonce, key.data()) != 0) {
        // When the check fails, the room that was added is cut off again, so plain keeps its old
        // length.
        plain.resize(start);
        return false;
    }
    plain.resize(start + plainLength);
    return true;
}

std::string Digest(std::string_view bytes, std::string_view key) {
    // crypto_generichash_BYTES is 32; an empty key goes to the library as null, which gives the
    // unkeyed hash.
    std::string digest(crypto_generichash_BYTES, '\0');
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       key.empty() ? nullptr : keyBytes, key.size());
    return digest;
}

// key must point at 16 bytes; out keeps what it held and gains the 8 hash bytes.
void ShortHash(std::string_view bytes, const unsigned char* key, std::string& out) {
    static_assert(crypto_shorthash_KEYBYTES == 16 && crypto_shorthash_BYTES == 8);
    unsigned char hash[crypto_shorthash_BYTES];
    crypto_shorthash(hash, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), key);
    out.append(reinterpret_cast<const char*>(hash), sizeof hash);
}

void Wipe(std::string& text) {
    if (!text.empty()) {
        // Zeroes the string's current size() bytes before it is emptied.
        sodium_memzero(text.data(), text.size());
    }
    text.clear();
}

}  // namespace sodium
