// The input is the content of an import file: it is split into lines, and each
// line into fields. Beyond running clean under the sanitizers, what the grammar
// promises is checked: lines hold no line end, every value is a piece of its
// line without blanks at either end, and the field count agrees.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "csv/csv_line.h"
#include "csv/text_lines.h"

namespace {
void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckLine(std::string_view line, bool crEnds) {
    Require(line.find(crEnds ? '\r' : '\n') == std::string_view::npos);
    Require(line.find(kEndOfText) == std::string_view::npos);
    for (char separator : {',', ';'}) {
        const auto fields = ParseCsvLine(line, separator);
        Require(fields.size() == CountCsvFields(line, separator));
        Require(fields.size() <= line.size());
        std::size_t bytes = 0;
        for (const std::string& field : fields) {
            bytes += field.size();
            Require(field.empty() || (field.front() != ' ' && field.back() != ' '));
            Require(line.find(field) != std::string_view::npos);
        }
        Require(bytes <= line.size());
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const bool crEnds = EndsLinesWithCr(content);
    std::size_t bytes = 0;
    for (std::string_view line : SplitTextLines(content)) {
        bytes += line.size();
        CheckLine(line, crEnds);
    }
    Require(bytes <= ReadableText(content).size());
    return 0;
}
