// Small text helpers that every floor of the program uses: trimming and
// comparing names without regard to letter case.
#pragma once

#include <string>
#include <string_view>

// The text without the given characters at either end (by default blanks).
std::string_view TrimView(std::string_view text, std::string_view chars = " ");
std::string TrimBlanks(std::string_view text, std::string_view chars = " ");

// Equal when the texts differ only in the case of ASCII letters.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
