// A fingerprint of a file's bytes that tells two different contents apart
// (BLAKE2b, 256 bits), as lower-case hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

std::string ContentDigest(std::string_view bytes);
