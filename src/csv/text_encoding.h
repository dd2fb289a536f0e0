// The text of a file as UTF-8, whatever it was written in: UTF-8 with or
// without a byte-order mark, UTF-16 with a byte-order mark, and anything else
// that is not valid UTF-8 read as Windows-1252, the code page such files come
// from. No byte that is not UTF-8 comes out.
#pragma once

#include <string>
#include <string_view>

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// The content as UTF-8 without a byte-order mark.
std::string DecodeTextFile(std::string_view bytes);
// The same without a copy when the bytes are UTF-8 already: a view of them, or
// of `storage` holding the converted text.
std::string_view DecodeTextFile(std::string_view bytes, std::string& storage);

// Windows-1252 bytes as UTF-8 (the five unassigned bytes as their C1 controls).
std::string Windows1252ToUtf8(std::string_view bytes);
