// The input is the content of a file to import, in any encoding. It is read
// the way the import reads it: as UTF-8, split into CSV records by the
// separator of its first line, and read whole into licences. Beyond running
// clean under the sanitizers, what the readers promise is checked: the text
// and every value are UTF-8, records start on lines in order, the formula
// guard comes off exactly, and a licence holds only values that were read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "csv/csv_records.h"
#include "csv/formula_guard.h"
#include "csv/text_encoding.h"
#include "entry/import_plan.h"

namespace {
void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool Digits(std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

void CheckRecords(const std::string& text) {
    const char separator = HeaderSeparator(text);
    Require(separator == ',' || separator == ';' || separator == '\t');
    CsvRecordReader reader(text, separator);
    CsvRecord record;
    std::size_t lastLine = 0;
    std::size_t bytes = 0;
    while (reader.next(record)) {
        Require(record.line > lastLine);
        Require(!record.fields.empty());
        lastLine = record.line;
        for (const std::string& field : record.fields) {
            bytes += field.size();
            Require(IsValidUtf8(field));
            Require(UnguardFormula(GuardFormula(field)) == field);
        }
    }
    Require(bytes <= text.size());
}

void CheckPlan(std::string_view content) {
    const ImportPlan plan = ReadImportPlan(content, "/nonexistent-korvane-fuzz/");
    if (plan.refused()) {
        Require(plan.records.empty());
        return;
    }
    for (const ImportRecord& record : plan.records) {
        Require(!record[ImportColumn::Title].empty());
        for (ImportColumn date : {ImportColumn::PurchaseDate, ImportColumn::Expires}) {
            const std::string_view ymd = record[date];
            Require(ymd.empty() || (ymd.size() == 8 && Digits(ymd)));
        }
        Require(record[ImportColumn::Amount].find_first_not_of("0123456789.") ==
                std::string_view::npos);
        Require(record[ImportColumn::LicenceFile].empty() &&
                record[ImportColumn::Installer].empty());
        for (std::size_t i = 0; i < kImportColumnCount; ++i) {
            Require(IsValidUtf8(record[static_cast<ImportColumn>(i)]));
        }
    }
    for (const ImportProblem& problem : plan.unreadable) {
        Require(problem.line > 0 && !problem.reason.empty());
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::string text = DecodeTextFile(content);
    Require(IsValidUtf8(text));
    CheckRecords(text);
    CheckPlan(content);
    return 0;
}
