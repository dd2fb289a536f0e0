#include "base/numbers.h"

#include <cctype>
#include <cstdlib>
#include <limits>

long TextToLong(const std::string& text) {
    // Values from a foreign file may be out of range; they are held at the limits.
    const double value = TextToDouble(text);
    if (value >= static_cast<double>(std::numeric_limits<long>::max())) {
        return std::numeric_limits<long>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<long>::min())) {
        return std::numeric_limits<long>::min();
    }
    return static_cast<long>(value);
}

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
    return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}
