/*
 * Trims a chosen set of characters from both ends of a text, as a view or as a copy, and compares
 * texts treating A-Z and a-z as equal while every other byte must match exactly.
 */
#include "util/text.h"

std::string_view TrimView(std::string_view text, std::string_view chars) {
    const std::size_t first = text.find_first_not_of(chars);
    // An empty text, or one made only of the trimmed characters, gives an empty view.
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(chars);
    // For "  ab " the first kept index is 2 and the last is 3, giving "ab".
    return text.substr(first, last - first + 1);
}

std::string TrimBlanks(std::string_view text, std::string_view chars) {
    return std::string(TrimView(text, chars));
}

namespace {
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}
