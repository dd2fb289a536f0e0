/*
 * Blowfish on a BlowfishState. ScheduleBlowfishKey fills P and S from the pi table in the chosen
 * layout, folds in the key, then overwrites both with encipherments under the tables built so far.
 * The block, load/store and CBC functions only read a state, which must be scheduled first.
 */
#include "protection/blowfish.h"

#include "protection/blowfish_tables.h"

#include <cstddef>

namespace {

constexpr int kRounds = 16;

std::uint32_t RoundFunction(const BlowfishState& state, std::uint32_t x) {
    // The bytes are taken most significant first: 0x01020304 gives a=1, b=2, c=3, d=4. The
    // additions wrap modulo 2^32.
    const std::uint32_t a = x >> 24;
    const std::uint32_t b = (x >> 16) & 0xFF;
    const std::uint32_t c = (x >> 8) & 0xFF;
    const std::uint32_t d = x & 0xFF;
    return ((state.s[0][a] + state.s[1][b]) ^ state.s[2][c]) + state.s[3][d];
}

// The next four key bytes, cyclically, the first one most significant.
std::uint32_t NextKeyWord(std::string_view key, std::size_t& position) {
    // The key must not be empty, since the modulo would divide by zero. A 3-byte key k0 k1 k2
    // gives the word k0 k1 k2 k0 and leaves position at 1.
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        word = (word << 8) | static_cast<unsigned char>(key[position]);
        position = (position + 1) % key.size();
    }
    return word;
}

}  // namespace

void ResetBlowfishState(BlowfishState& state, SBoxArrangement arrangement) {
    const BlowfishInitialTable& words = BlowfishInitialWords();
    for (int i = 0; i < kBlowfishSubkeyWords; ++i) {
        state.p[i] = words[i];
    }
    const std::uint32_t* sWords = words.data() + kBlowfishSubkeyWords;
    for (int box = 0; box < 4; ++box) {
        for (int entry = 0; entry < 256; ++entry) {
            // For box 1 entry 2, the published layout takes S word 258 and the dealt layout takes
            // word 9.
            const int word =
                arrangement == SBoxArrangement::kPublished ? 256 * box + entry : 4 * entry + box;
            state.s[box][entry] = sWords[word];
        }
    }
}

void ScheduleBlowfishKey(BlowfishState& state, std::string_view key, SBoxArrangement arrangement) {
    ResetBlowfishState(state, arrangement);
    if (!key.empty()) {
        std::size_t position = 0;
        for (std::uint32_t& subkey : state.p) {
            subkey ^= NextKeyWord(key, position);
        }
    }
    // The block starts at zero, and each encipherment uses the words replaced so far, so the
    // filling order matters: 9 blocks for P, then 512 for the S boxes.
    BlowfishBlock block;
    for (std::size_t i = 0; i < state.p.size(); i += 2) {
        block = EncipherBlock(state, block);
        state.p[i] = block.left;
        state.p[i + 1] = block.right;
    }
    for (auto& box : state.s) {
        for (std::size_t j = 0; j < box.size(); j += 2) {
            block = EncipherBlock(state, block);
            box[j] = block.left;
            box[j + 1] = block.right;
        }
    }
}

BlowfishBlock EncipherBlock(const BlowfishState& state, BlowfishBlock block) {
    std::uint32_t l = block.left;
    std::uint32_t r = block.right;
    // Each pass runs two rounds, so 8 passes give 16. The halves are swapped and P[16], P[17]
    // applied on return.
    for (int i = 0; i < kRounds; i += 2) {
        l ^= state.p[i];
        r ^= RoundFunction(state, l);
        r ^= state.p[i + 1];
        l ^= RoundFunction(state, r);
    }
    return {r ^ state.p[17], l ^ state.p[16]};
}

BlowfishBlock DecipherBlock(const BlowfishState& state, BlowfishBlock block) {
    // This undoes EncipherBlock: P[16] and P[17] are removed first, then the rounds run with P in
    // reverse order.
    std::uint32_t l = block.right ^ state.p[16];
    std::uint32_t r = block.left ^ state.p[17];
    for (int i = kRounds - 2; i >= 0; i -= 2) {
        l ^= RoundFunction(state, r);
        r ^= state.p[i + 1];
        r ^= RoundFunction(state, l);
        l ^= state.p[i];
    }
    return {l, r};
}

void DecipherTwoBlocks(const BlowfishState& state, BlowfishBlock& first, BlowfishBlock& second) {
    std::uint32_t l1 = first.right ^ state.p[16];
    std::uint32_t r1 = first.left ^ state.p[17];
    std::uint32_t l2 = second.right ^ state.p[16];
    std::uint32_t r2 = second.left ^ state.p[17];
    for (int i = kRounds - 2; i >= 0; i -= 2) {
        l1 ^= RoundFunction(state, r1);
        l2 ^= RoundFunction(state, r2);
        r1 ^= state.p[i + 1];
        r2 ^= state.p[i + 1];
        r1 ^= RoundFunction(state, l1);
        r2 ^= RoundFunction(state, l2);
        l1 ^= state.p[i];
        l2 ^= state.p[i];
    }
    first = {l1, r1};
    second = {l2, r2};
}

BlowfishBlock LoadBlock(const char* bytes) {
    auto half = [bytes](int offset) {
        std::uint32_t word = 0;
        for (int i = 0; i < 4; ++i) {
            // The bytes 01 02 03 04 make the half 0x01020304.
            word = (word << 8) | static_cast<unsigned char>(bytes[offset + i]);
        }
        return word;
    };
    return {half(0), half(4)};
}

void StoreBlock(BlowfishBlock block, char* bytes) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>(block.left >> (24 - 8 * i));
        bytes[4 + i] = static_cast<char>(block.right >> (24 - 8 * i));
    }
}

void CbcEncipher(const BlowfishState& state, std::string& bytes, BlowfishBlock iv) {
    BlowfishBlock chain = iv;
    // A trailing block of fewer than 8 bytes fails the loop test and keeps its plain bytes.
    for (std::size_t offset = 0; offset + 8 <= bytes.size(); offset += 8) {
        BlowfishBlock block = LoadBlock(bytes.data() + offset);
        block.left ^= chain.left;
        block.right ^= chain.right;
        chain = EncipherBlock(state, block);
        StoreBlock(chain, bytes.data() + offset);
    }
}

void CbcDecipher(const BlowfishState& state, std::string& bytes, BlowfishBlock iv) {
    BlowfishBlock chain = iv;
    for (std::size_t offset = 0; offset + 8 <= bytes.size(); offset += 8) {
        // The enciphered block is kept before the in-place store overwrites it, because the next
        // block chains from it.
        const BlowfishBlock enciphered = LoadBlock(bytes.data() + offset);
        BlowfishBlock plain = DecipherBlock(state, enciphered);
        plain.left ^= chain.left;
        plain.right ^= chain.right;
        StoreBlock(plain, bytes.data() + offset);
        chain = enciphered;
    }
}
