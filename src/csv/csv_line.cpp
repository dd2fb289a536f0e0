#include "csv/csv_line.h"

#include "util/text.h"

namespace {
constexpr char kQuote = '"';

// Walks the line once and hands each value, before trimming, to `onValue`.
template <typename OnValue>
void ScanCsvLine(std::string_view line, char separator, OnValue&& onValue) {
    bool open = false;    // a field has begun
    bool quoted = false;  // ... with a double quote
    bool insideQuotes = false;
    std::size_t start = 0;      // first character of the value
    std::size_t lastClose = 0;  // the quote that last closed the quotes
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (!open) {
            if (c == ' ') {
                continue;
            }
            if (c == separator) {
                onValue(std::string_view());
                continue;
            }
            open = true;
            quoted = c == kQuote;
            insideQuotes = quoted;
            // An opening quote that is the line's last character leaves an
            // open, empty field for the end of the line.
            start = quoted ? i + 1 : i;
            continue;
        }
        if (c == kQuote) {
            if (i + 1 == line.size()) {
                onValue(line.substr(start, i - start));
                open = false;
                continue;
            }
            insideQuotes = !insideQuotes;
            if (!insideQuotes) {
                lastClose = i;
            }
            continue;
        }
        if (c == separator && !insideQuotes) {
            const std::size_t end = quoted ? lastClose : i;
            onValue(line.substr(start, end - start));
            open = false;
        }
    }
    if (open) {
        onValue(line.substr(start));
    }
}
}  // namespace

std::vector<std::string> ParseCsvLine(std::string_view line, char separator) {
    std::vector<std::string> values;
    ScanCsvLine(line, separator,
                [&values](std::string_view value) { values.emplace_back(TrimView(value)); });
    return values;
}

void SplitCsvLine(std::string_view line, char separator, std::vector<std::string_view>& values) {
    values.clear();
    ScanCsvLine(line, separator,
                [&values](std::string_view value) { values.push_back(TrimView(value)); });
}

std::size_t CountCsvFields(std::string_view line, char separator) {
    std::size_t count = 0;
    ScanCsvLine(line, separator, [&count](std::string_view) { ++count; });
    return count;
}
