/*
 * Makes version 4 UUIDs from one draw of 16 random bytes per UUID, setting the version and variant
 * bits and spelling the bytes in the hyphenated 8-4-4-4-12 hex form.
 */
#include "protection/random_uuid.h"

#include "protection/sodium/sodium_seam.h"

std::vector<std::string> RandomUuids(std::size_t count) {
    static const char* const kHex = "0123456789abcdef";
    const std::string random = sodium::RandomBytes(16 * count);
    std::vector<std::string> uuids;
    uuids.reserve(count);
    // A short draw yields an empty list rather than partial UUIDs; RandomUuid then returns empty
    // text.
    for (std::size_t n = 0; n < count && random.size() == 16 * count; ++n) {
        unsigned char bytes[16];
        for (int i = 0; i < 16; ++i) {
            bytes[i] = static_cast<unsigned char>(random[16 * n + static_cast<std::size_t>(i)]);
        }
        // For example 0x5B becomes 0x4B: the high nibble is forced to 4.
        bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
        bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // the RFC's variant
        std::string text;
        text.reserve(36);
        for (int i = 0; i < 16; ++i) {
            if (i == 4 || i == 6 || i == 8 || i == 10) {
                text += '-';
            }
            text += kHex[bytes[i] >> 4];
            text += kHex[bytes[i] & 15];
        }
        uuids.push_back(std::move(text));
    }
    return uuids;
}

std::string RandomUuid() {
    std::vector<std::string> one = RandomUuids(1);
    return one.empty() ? std::string() : std::move(one[0]);
}
