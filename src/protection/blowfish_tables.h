// The initial Blowfish subkey and S-box words: the fractional hexadecimal digits
// of pi, 1042 words of 32 bits (18 P words followed by the 4 x 256 S-box words).
// They are computed from pi once, on first use, instead of being typed in, so the
// table cannot carry a copying mistake.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kBlowfishSubkeyWords = 18;
inline constexpr int kBlowfishSBoxWords = 4 * 256;
inline constexpr int kBlowfishInitialWords = kBlowfishSubkeyWords + kBlowfishSBoxWords;

using BlowfishInitialTable = std::array<std::uint32_t, kBlowfishInitialWords>;

// Word i holds hexadecimal digits 8i+1 .. 8i+8 after the point of pi
// (word 0 is 0x243F6A88).
const BlowfishInitialTable& BlowfishInitialWords();
