/*
 * Cuts a leading UTF-8 mark and everything from the first Ctrl-Z, then collects the lines that
 * ForEachTextLine yields, with CR or LF chosen as the line end from the whole content.
 */
#include "csv/text_lines.h"

namespace {
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
}  // namespace

std::string_view ReadableText(std::string_view content) {
    if (content.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        content.remove_prefix(kUtf8Mark.size());
    }
    const std::size_t end = content.find(kEndOfText);
    return end == std::string_view::npos ? content : content.substr(0, end);
}

bool EndsLinesWithCr(std::string_view content) {
    return content.find('\r') != std::string_view::npos;
}

std::vector<std::string_view> SplitTextLines(std::string_view content) {
    std::vector<std::string_view> lines;
    // The views point into the caller's `content`, so they are valid only while its bytes are.
    ForEachTextLine(content, [&lines](std::string_view line) { lines.push_back(line); });
    return lines;
}
