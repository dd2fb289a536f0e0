// The Blowfish block cipher: key schedule, 16-round block function and CBC over
// whole 8-byte blocks. Blocks are two 32-bit halves read big-endian.
//
// The initial S-box words can be laid out two ways. Stored registration codes
// use the dealt layout; the published layout exists so the block function and
// key schedule can be checked against the published known-answer vectors.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class SBoxArrangement {
    // Box k entry v starts as initial S word 256k + v (as Blowfish is published).
    kPublished,
    // Box k entry v starts as initial S word 4v + k: the words dealt out in turn
    // to the four boxes. The layout of every stored registration code.
    kDealt,
};

struct BlowfishState {
    std::array<std::uint32_t, 18> p{};
    std::array<std::array<std::uint32_t, 256>, 4> s{};
};

struct BlowfishBlock {
    std::uint32_t left = 0;
    std::uint32_t right = 0;
};

// P and S back to the digits of pi, laid out as asked.
void ResetBlowfishState(BlowfishState& state, SBoxArrangement arrangement);

// The full key schedule (521 block encipherments). The key bytes are used
// cyclically, so only the first 72 can matter; any length is accepted (an empty
// key leaves P as the digits of pi before the expansion).
void ScheduleBlowfishKey(BlowfishState& state, std::string_view key, SBoxArrangement arrangement);

BlowfishBlock EncipherBlock(const BlowfishState& state, BlowfishBlock block);
BlowfishBlock DecipherBlock(const BlowfishState& state, BlowfishBlock block);
// Two blocks at once, as two DecipherBlock calls give them: the rounds of the
// two are independent, so the processor works on both together.
void DecipherTwoBlocks(const BlowfishState& state, BlowfishBlock& first, BlowfishBlock& second);

// 8 bytes at `bytes` as a block (big-endian halves), and back.
BlowfishBlock LoadBlock(const char* bytes);
void StoreBlock(BlowfishBlock block, char* bytes);

// CBC in place. bytes.size() must be a multiple of 8; a trailing partial block
// is left untouched.
void CbcEncipher(const BlowfishState& state, std::string& bytes, BlowfishBlock iv);
void CbcDecipher(const BlowfishState& state, std::string& bytes, BlowfishBlock iv);
