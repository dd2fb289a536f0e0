/*
 * Fingerprints bytes through the sodium seam: a digest as lower-case hex, high nibble first, and a
 * short hash keyed by the tag.
 */
#include "protection/content_digest.h"

#include "protection/sodium/sodium_seam.h"

std::string ContentDigest(std::string_view bytes) {
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    for (const char c : sodium::Digest(bytes)) {
        hex += kHex[static_cast<unsigned char>(c) >> 4];
        hex += kHex[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

void ShortFingerprint(char tag, std::string_view bytes, std::string& out) {
    // Only the first key byte varies; the rest stay zero.
    unsigned char key[16] = {};
    key[0] = static_cast<unsigned char>(tag);
    sodium::ShortHash(bytes, key, out);
}
