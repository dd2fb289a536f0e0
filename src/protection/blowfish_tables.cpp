#include "protection/blowfish_tables.h"

#include <cstddef>
#include <vector>

namespace {

// A non-negative fixed-point number in base 2^32: limb 0 is the integer part,
// limbs 1.. the fraction, most significant first. Two guard limbs absorb the
// truncation error of the roughly 20,000 divisions below (each off by < 1 unit).
constexpr std::size_t kGuardLimbs = 2;
constexpr std::size_t kLimbs = 1 + kBlowfishInitialWords + kGuardLimbs;
using Fixed = std::vector<std::uint32_t>;

// Divides limbs [first, end) by divisor into out; limbs above first are zero.
void Divide(const Fixed& value, std::uint64_t divisor, std::size_t first, Fixed& out) {
    std::uint64_t remainder = 0;
    for (std::size_t i = first; i < kLimbs; ++i) {
        const std::uint64_t current = (remainder << 32) | value[i];
        out[i] = static_cast<std::uint32_t>(current / divisor);
        remainder = current % divisor;
    }
}

// sum += term or sum -= term, where term is zero above limb `first`.
void Accumulate(Fixed& sum, const Fixed& term, std::size_t first, bool add) {
    std::uint64_t carry = 0;
    std::size_t i = kLimbs;
    while (i-- > 0) {
        const std::uint64_t operand = (i >= first ? term[i] : 0) + carry;
        if (i < first && carry == 0) {
            break;
        }
        const std::uint64_t before = sum[i];
        if (add) {
            const std::uint64_t total = before + operand;
            sum[i] = static_cast<std::uint32_t>(total);
            carry = total >> 32;
        } else {
            sum[i] = static_cast<std::uint32_t>(before - operand);
            carry = before < operand ? 1 : 0;
        }
    }
}

// sum += multiplier * arctan(1 / x), by the alternating Gregory series.
void AddArctanOfInverse(Fixed& sum, std::uint32_t multiplier, std::uint32_t x) {
    Fixed power(kLimbs, 0);
    Fixed term(kLimbs, 0);
    power[0] = multiplier;
    std::size_t first = 0;
    Divide(power, x, first, power);
    const std::uint64_t xSquared = std::uint64_t{x} * x;
    for (std::uint64_t k = 0;; ++k) {
        while (first < kLimbs && power[first] == 0) {
            ++first;
        }
        if (first == kLimbs) {
            return;
        }
        Divide(power, 2 * k + 1, first, term);
        Accumulate(sum, term, first, k % 2 == 0);
        Divide(power, xSquared, first, power);
    }
}

BlowfishInitialTable ComputeFromPi() {
    // Machin: pi = 16 arctan(1/5) - 4 arctan(1/239).
    Fixed pi(kLimbs, 0);
    AddArctanOfInverse(pi, 16, 5);
    Fixed correction(kLimbs, 0);
    AddArctanOfInverse(correction, 4, 239);
    Accumulate(pi, correction, 0, false);

    BlowfishInitialTable words{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = pi[1 + i];
    }
    return words;
}

}  // namespace

const BlowfishInitialTable& BlowfishInitialWords() {
    static const BlowfishInitialTable words = ComputeFromPi();
    return words;
}
