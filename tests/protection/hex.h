// Hexadecimal text to bytes and back, for writing byte strings in tests.
#pragma once

#include <cstddef>
#include <string>

// Two hex digits per byte, either case; a lone last digit is dropped by the i + 1 < size test.
inline std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Upper-case digits, matching the hex literals the tests compare against.
inline std::string ToHex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (char c : bytes) {
        // The unsigned cast keeps bytes of 0x80 and above in 0..255, so byte >> 4 indexes kDigits
        // correctly.
        const auto byte = static_cast<unsigned char>(c);
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0xF]);
    }
    return hex;
}
