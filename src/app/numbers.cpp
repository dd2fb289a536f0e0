/*
 * Reads numbers from text leniently and formats signed numbers.
 */
#include "app/numbers.h"

#include <cctype>
#include <cstdlib>

// Truncates toward zero, so "12.9" gives 12 and "-3.7" gives -3.
long TextToLong(const std::string& text) { return static_cast<long>(TextToDouble(text)); }

double TextToDouble(const std::string& text) {
    // Only blanks, a sign, digits and one decimal point: no hex, no "inf".
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) {
        return 0;
    }
    std::string number;
    if (text[i] == '-' || text[i] == '+') {
        number += text[i++];
    }
    bool point = false;
    // Stops at the first other character, so " -12.5.3x" keeps "-12.5"; text without digits leaves
    // "" or "-", which strtod reads as 0.
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) {
            number += static_cast<char>(c);
        } else if (c == '.' && !point) {
            point = true;
            number += '.';
        } else {
            break;
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

std::string SignedNumberText(long value) {
    // A non-negative value takes a blank where a minus sign would be: 5 gives " 5", -5 gives "-5".
    return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}
