#include "protection/code_cipher.h"

#include "protection/blowfish.h"
#include "protection/derived_key.h"
#include "protection/password_store.h"
#include "protection/sodium/sodium_seam.h"

#include <array>
#include <exception>
#include <fstream>
#include <random>
#include <string_view>

namespace {

constexpr std::size_t kHeaderBytes = 12;  // R1, R2 and n
constexpr std::size_t kBlockBytes = 8;

// The schedules of the last two keys used: a pass that deciphers under one
// password and enciphers under another alternates between two keys, and must
// not recompute a schedule (521 block encipherments) for every field.
struct ScheduledKey {
    BlowfishState state;
    std::string key;
    bool scheduled = false;
};

struct CipherCache {
    ScheduledKey slots[2];
    int lastUsed = 0;
};

CipherCache& Cache() {
    static CipherCache cache;
    return cache;
}

std::string& CurrentPasswordText() {
    static std::string password;
    return password;
}

// Stored codes always use the dealt S-box layout.
const BlowfishState& ScheduleFor(const std::string& key) {
    CipherCache& cache = Cache();
    for (int i = 0; i < 2; ++i) {
        if (cache.slots[i].scheduled && cache.slots[i].key == key) {
            cache.lastUsed = i;
            return cache.slots[i].state;
        }
    }
    // The schedule used longest ago makes room.
    const int slot = 1 - cache.lastUsed;
    ScheduledKey& fresh = cache.slots[slot];
    ScheduleBlowfishKey(fresh.state, key, SBoxArrangement::kDealt);
    fresh.key = key;
    fresh.scheduled = true;
    cache.lastUsed = slot;
    return fresh.state;
}

// The operating system's secure random source. Without a token, libstdc++ on
// x86 reads the CPU's RDRAND/RDSEED instead; the OS source is preferred.
std::random_device& SystemRandomSource() {
#ifdef _WIN32
    static std::random_device source;  // rand_s, the system's generator
#else
    static std::random_device source = [] {
        try {
            return std::random_device("/dev/urandom");
        } catch (const std::exception&) {
            return std::random_device();
        }
    }();
#endif
    return source;
}

// Random words taken from the OS source a block at a time: a pass over every
// code of a catalogue draws two words per code, and one read per word would
// cost more than the cipher itself.
class RandomPool {
  public:
    std::uint32_t Next() {
        if (next_ == words_.size()) {
            Refill();
        }
        return words_[next_++];
    }

  private:
    void Refill() {
#ifndef _WIN32
        std::ifstream source("/dev/urandom", std::ios::binary);
        if (source.read(reinterpret_cast<char*>(words_.data()),
                        static_cast<std::streamsize>(words_.size() * sizeof(std::uint32_t)))) {
            next_ = 0;
            return;
        }
#endif
        for (std::uint32_t& word : words_) {
            word = static_cast<std::uint32_t>(SystemRandomSource()());
        }
        next_ = 0;
    }

    std::array<std::uint32_t, 1024> words_{};
    std::size_t next_ = words_.size();
};

// A random word in 0..2147483647, so two codes enciphered at the same moment
// still start differently.
std::uint32_t DrawFrameRandom() {
    static RandomPool pool;
    return pool.Next() & 0x7FFFFFFFu;
}

void PutLittleEndian32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
    }
}

std::uint32_t GetLittleEndian32(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    }
    return value;
}

std::string BuildFrame(const std::string& text, std::uint32_t r1, std::uint32_t r2) {
    std::string frame(StoredCodeLength(text.size()), '\0');
    PutLittleEndian32(frame, 0, r1);
    PutLittleEndian32(frame, 4, r2);
    PutLittleEndian32(frame, 8, static_cast<std::uint32_t>(text.size()));
    frame.replace(kHeaderBytes, text.size(), text);
    return frame;
}

bool HasWholeFrameBlocks(std::string_view stored) {
    return stored.size() >= 2 * kBlockBytes && stored.size() % kBlockBytes == 0;
}

// The padding after the code is 0..7 bytes: 12 <= size - n <= 19.
bool CodeLengthFitsFrame(std::uint64_t codeLength, std::size_t frameLength) {
    return codeLength + kHeaderBytes <= frameLength &&
           codeLength + kHeaderBytes + kBlockBytes > frameLength;
}

}  // namespace

std::size_t StoredCodeLength(std::size_t codeLength) {
    return (codeLength + kHeaderBytes + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
}

std::string detail::EncipherTextWithRandom(const std::string& text, const std::string& key,
                                           std::uint32_t r1, std::uint32_t r2) {
    const BlowfishState& state = ScheduleFor(key);
    std::string frame = BuildFrame(text, r1, r2);
    CbcEncipher(state, frame, BlowfishBlock{});
    return frame;
}

std::string EncipherText(const std::string& text, const std::string& key) {
    if (KeySlot slot; SlotOfHandle(key, slot)) {
        return SealCode(slot, text);
    }
    const std::uint32_t r1 = DrawFrameRandom();
    const std::uint32_t r2 = DrawFrameRandom();
    return detail::EncipherTextWithRandom(text, key, r1, r2);
}

std::string DecipherText(const std::string& stored, const std::string& key) {
    std::string plain;
    AppendDecipheredText(stored, key, plain);
    return plain;
}

void AppendDecipheredText(std::string_view stored, const std::string& key, std::string& out) {
    if (KeySlot slot; SlotOfHandle(key, slot)) {
        AppendOpenedCode(slot, stored, out);
        return;
    }
    const std::size_t start = out.size();
    if (!HasWholeFrameBlocks(stored)) {
        out += stored;
        return;
    }
    // The first block holds only the two random values: in CBC every later block
    // deciphers from its own and the previous enciphered block, so the first one
    // is never deciphered (a list of codes pays a third less per code). Each
    // block goes straight to its place after `out`.
    const BlowfishState& state = ScheduleFor(key);
    out.resize(start + stored.size() - kBlockBytes);
    char* plain = out.data() + start;
    // Blocks go two at a time where they can (see DecipherTwoBlocks).
    BlowfishBlock chain = LoadBlock(stored.data());
    std::size_t offset = kBlockBytes;
    for (; offset + 2 * kBlockBytes <= stored.size(); offset += 2 * kBlockBytes) {
        const BlowfishBlock enciphered = LoadBlock(stored.data() + offset);
        const BlowfishBlock next = LoadBlock(stored.data() + offset + kBlockBytes);
        BlowfishBlock block = enciphered;
        BlowfishBlock nextBlock = next;
        DecipherTwoBlocks(state, block, nextBlock);
        StoreBlock({block.left ^ chain.left, block.right ^ chain.right},
                   plain + offset - kBlockBytes);
        StoreBlock({nextBlock.left ^ enciphered.left, nextBlock.right ^ enciphered.right},
                   plain + offset);
        chain = next;
    }
    for (; offset + kBlockBytes <= stored.size(); offset += kBlockBytes) {
        const BlowfishBlock enciphered = LoadBlock(stored.data() + offset);
        BlowfishBlock block = DecipherBlock(state, enciphered);
        block.left ^= chain.left;
        block.right ^= chain.right;
        StoreBlock(block, plain + offset - kBlockBytes);
        chain = enciphered;
    }
    const std::uint32_t codeLength = GetLittleEndian32(std::string_view(plain, 4), 0);
    if (!CodeLengthFitsFrame(codeLength, stored.size())) {
        out.resize(start);
        out += stored;
        return;
    }
    constexpr std::size_t kLengthBytes = kHeaderBytes - kBlockBytes;
    out.erase(start, kLengthBytes);
    out.resize(start + codeLength);
}

std::string EncryptCode(const std::string& value, const std::string& password) {
    const std::string& key = password.empty() ? CurrentPassword() : password;
    if (key.empty() || value.empty()) {
        return {};
    }
    return EncipherText(value, key);
}

const std::string& CurrentPassword() {
    return CurrentPasswordText();
}

void SetCurrentPassword(const std::string& password) {
    if (&password == &CurrentPasswordText()) {
        return;
    }
    sodium::Wipe(CurrentPasswordText());
    CurrentPasswordText() = password;
}

void WipeCurrentPassword() {
    sodium::Wipe(CurrentPasswordText());
    // The key schedules are the password in another form.
    for (ScheduledKey& slot : Cache().slots) {
        sodium::Wipe(slot.key);
        slot.state = BlowfishState{};
        slot.scheduled = false;
    }
    WipeDerivedKeys();
}

void ResetCipherState() {
    WipeCurrentPassword();
    Cache() = CipherCache{};
    SetPasswordKey(BuiltInPasswordKey());
}
