// The lines of a text file read the way the import reads them. Lines end at a
// CR or a CR LF; an LF alone stays part of its line. A text without any CR at
// all (as written on this platform) ends its lines with LF instead. A Ctrl-Z
// ends the readable text, and a UTF-8 byte-order mark at the start is not part
// of the first line.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

inline constexpr char kEndOfText = '\x1a';  // Ctrl-Z

// The part of a file's content that is read: without a leading UTF-8 byte-order
// mark and up to the first Ctrl-Z.
std::string_view ReadableText(std::string_view content);

// True when CR ends the lines of the content: it holds a CR anywhere (also past
// a Ctrl-Z). Otherwise LF ends them.
bool EndsLinesWithCr(std::string_view content);

// The lines of the readable text of `content`, without their line ends. A last
// line without a line end counts when it is not empty.
std::vector<std::string_view> SplitTextLines(std::string_view content);

// Calls `onLine(line)` for each line SplitTextLines gives, without keeping them.
template <typename OnLine>
void ForEachTextLine(std::string_view content, OnLine&& onLine) {
    const std::string_view text = ReadableText(content);
    const char end = EndsLinesWithCr(content) ? '\r' : '\n';
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t found = text.find(end, start);
        if (found == std::string_view::npos) {
            onLine(text.substr(start));
            return;
        }
        onLine(text.substr(start, found - start));
        start = found + 1;
        if (end == '\r' && start < text.size() && text[start] == '\n') {
            ++start;  // CR LF is one line end
        }
    }
}
