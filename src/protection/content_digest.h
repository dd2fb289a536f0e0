// A fingerprint of a file's bytes that tells two different contents apart
// (BLAKE2b, 256 bits), as lower-case hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

std::string ContentDigest(std::string_view bytes);

// A short fingerprint (8 bytes, appended to `out`) of a value kept with a
// one-byte `tag` (its kind): enough to tell a changed value from an unchanged
// one, not to hide it. Each tag hashes under a key of its own, so equal bytes
// of two kinds differ.
void ShortFingerprint(char tag, std::string_view bytes, std::string& out);
