/*
 * Reads a whole import file into an ImportPlan before anything is stored. ReadImportPlan decodes
 * the bytes, picks a separator and tries the first CSV record as a header row; if it is one,
 * ReadHeaderFile places each field by its header position, and otherwise ReadPlainFile needs
 * exactly ten comma-separated fields per line in PlainFileColumns order. Both paths collect
 * ImportRecords in a vector sized by RecordsFor. KeepReadable then converts dates and amounts in
 * place, clears attachment names that have no copy in the folder, and moves the readable records
 * into the plan. A refusal stops reading before KeepReadable, so a refused plan holds no records.
 */
#include "entry/import_plan.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "csv/csv_line.h"
#include "csv/csv_records.h"
#include "csv/formula_guard.h"
#include "csv/text_encoding.h"
#include "csv/text_lines.h"
#include "entry/import_values.h"
#include "util/text.h"

namespace {
// Matches the size of the array PlainFileColumns returns.
constexpr std::size_t kPlainFieldCount = 10;

std::size_t Index(ImportColumn column) {
    return static_cast<std::size_t>(column);
}

// The columns of a header row; none when the line names no column known.
struct HeaderColumns {
    std::vector<std::optional<ImportColumn>> columns;  // by field position
    std::vector<std::string> unknown;
    bool exportHeader = false;  // written by this program's export
};

std::optional<HeaderColumns> ReadHeader(const std::vector<std::string>& names) {
    HeaderColumns header;
    std::size_t known = 0;
    std::size_t named = 0;
    bool namesTitle = false;
    std::array<bool, kImportColumnCount> seen{};
    for (const std::string& name : names) {
        std::optional<ImportColumn> column = ColumnNamed(name);
        // A column named a second time is listed as unknown, with "(named twice)", and its field
        // is ignored; the first field of that name still counts.
        if (column && seen[Index(*column)]) {
            header.unknown.push_back(TrimBlanks(name, " \t") + " (named twice)");
            column.reset();
        } else if (column) {
            seen[Index(*column)] = true;
            ++known;
            namesTitle = namesTitle || *column == ImportColumn::Title;
        } else if (!TrimView(name, " \t").empty()) {
            header.unknown.push_back(TrimBlanks(name, " \t"));
        }
        // `named` counts every non-blank cell, including unknown and repeated ones. For example,
        // five named cells with two known and no Title give 4 < 5, so the line is not a header;
        // three known give 6 ≥ 5, so it is.
        named += TrimView(name, " \t").empty() ? 0 : 1;
        header.columns.push_back(column);
    }
    // A licence's values are seldom column names: a line is a header when it
    // names the title or mostly names columns.
    if (known == 0 || (!namesTitle && known * 2 < named)) {
        return std::nullopt;
    }
    const auto& exportNames = ExportColumnNames();
    // Only an exact, case-sensitive and untrimmed match with the export's names in order marks the
    // file as this program's own export, unlike the loose matching of ColumnNamed.
    header.exportHeader = names.size() == exportNames.size();
    for (std::size_t i = 0; header.exportHeader && i < names.size(); ++i) {
        header.exportHeader = names[i] == exportNames[i];
    }
    return header;
}

// A name that is a bare file name, and the copy of that name in the folder.
bool AttachmentCopyExists(const std::string& name, const std::string& folder) {
    // A name holding any path separator, or "." or "..", is rejected, so only a file directly
    // inside the folder can match.
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
        return false;
    }
    std::error_code error;
    // The folder is joined to the name with no separator added, so it must already end with one.
    // The error_code overload turns a filesystem error into false instead of throwing.
    return std::filesystem::is_regular_file(folder + name, error);
}

// Reads the values of one licence in place; false with the problem when one
// cannot be read.
bool ReadValues(ImportRecord& record, ImportProblem& problem) {
    // Checks run in the order title, dates, amount, and the first failure returns, so each line
    // reports at most one problem.
    problem.line = record.line;
    if (TrimView(record[ImportColumn::Title], " \t").empty()) {
        problem.field = ColumnCaption(ImportColumn::Title);
        problem.reason = "a title is required";
        return false;
    }
    for (ImportColumn column : {ImportColumn::PurchaseDate, ImportColumn::Expires}) {
        std::string ymd;
        if (!ReadImportDate(record[column], ymd, problem.reason)) {
            problem.field = ColumnCaption(column);
            return false;
        }
        // A converted value no longer than the given text overwrites it in place; a longer one is
        // appended to the record's text.
        record.replace(column, ymd);
    }
    std::string amount;
    if (!ReadImportAmount(record[ImportColumn::Amount], amount, problem.reason)) {
        problem.field = ColumnCaption(ImportColumn::Amount);
        return false;
    }
    record.replace(ImportColumn::Amount, amount);
    return true;
}

void KeepAttachments(ImportRecord& record, const std::string& folder, ImportPlan& plan) {
    for (ImportColumn column : {ImportColumn::LicenceFile, ImportColumn::Installer}) {
        const std::string name(record[column]);
        // An empty name means no attachment. A missing copy only clears the name and adds a note;
        // the licence itself is still imported.
        if (!name.empty() && !AttachmentCopyExists(name, folder)) {
            plan.notes.push_back("Line " + std::to_string(record.line) + ", " +
                                 ColumnCaption(column) + ": \"" + name + "\" is not in " + folder +
                                 " and is left out");
            record.set(column, "");
        }
    }
}

// Reads the values of the licences in place and keeps the readable ones in
// the plan, in order.
void KeepReadable(std::vector<ImportRecord>& records, const std::string& folder, ImportPlan& plan) {
    // Compacts in place: for records A (unreadable), B and C, B moves to slot 0, C to slot 1, and
    // the vector is resized to 2.
    std::size_t kept = 0;
    for (ImportRecord& record : records) {
        ImportProblem problem;
        if (!ReadValues(record, problem)) {
            plan.unreadable.push_back(std::move(problem));
            continue;
        }
        KeepAttachments(record, folder, plan);
        // Comparing addresses skips moving a record onto itself while no record has been dropped
        // yet.
        if (&records[kept] != &record) {
            records[kept] = std::move(record);
        }
        ++kept;
    }
    records.resize(kept);
    // Leaves the caller's vector in a moved-from state.
    plan.records = std::move(records);
}

// The total of the field sizes lets each record hold all its values in one allocation.
std::size_t RowBytes(const std::vector<std::string>& fields) {
    std::size_t bytes = 0;
    for (const std::string& field : fields) {
        bytes += field.size();
    }
    return bytes;
}

// Room for the licences of a text of this many line ends, so that they are
// never moved while the file is read.
std::vector<ImportRecord> RecordsFor(std::string_view text) {
    std::vector<ImportRecord> records;
    // Taking the larger of the LF and CR counts covers CR LF, LF-only and CR-only files. For
    // "a\r\nb\r\n" there are 2 of each, so 3 slots are reserved; the extra slot covers a last line
    // that has no line end.
    const auto lf = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    const auto cr = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
    records.reserve(std::max(lf, cr) + 1);
    return records;
}

void ReadHeaderFile(std::string_view text, const HeaderColumns& header, char separator,
                    const std::string& folder, ImportPlan& plan) {
    // Set before any refusal, so a refused header file still reports that it has a header.
    plan.hasHeader = true;
    plan.unknownColumns = header.unknown;
    if (!header.columns.empty()) {
        bool hasTitle = false;
        for (const auto& column : header.columns) {
            hasTitle = hasTitle || column == ImportColumn::Title;
        }
        // ReadHeader also accepts lines that mostly name columns without naming Title; such files
        // are refused here.
        if (!hasTitle) {
            plan.refusal = "The first line names no Title column";
            plan.refusalDetail = "A file with a header row needs a column named Title.";
            return;
        }
    }
    CsvRecordReader reader(text, separator);
    CsvRecord row;
    // The reader starts again from the top of the text, so the header row must be skipped.
    reader.next(row);  // the header
    std::vector<ImportRecord> records = RecordsFor(text);
    while (reader.next(row)) {
        // An unclosed quote refuses the whole file and drops every record gathered so far.
        if (reader.unclosedQuoteLine() != 0) {
            plan.refusal = "A quoted field is not closed";
            plan.refusalDetail = "Line " + std::to_string(reader.unclosedQuoteLine()) +
                                 ": the quote that opens a field there is never closed.";
            return;
        }
        // A row with more fields than the header is unreadable and has no field name. A row with
        // fewer fields leaves its missing columns empty.
        if (row.fields.size() > header.columns.size()) {
            plan.unreadable.push_back({row.line, "",
                                       "it has " + std::to_string(row.fields.size()) +
                                           " fields; the first line names " +
                                           std::to_string(header.columns.size())});
            continue;
        }
        ImportRecord& record = records.emplace_back();
        record.line = row.line;
        record.reserve(RowBytes(row.fields));
        for (std::size_t i = 0; i < row.fields.size(); ++i) {
            // Fields under unknown or repeated names have no column and are dropped.
            if (header.columns[i]) {
                if (header.exportHeader) {
                    // Only values from this program's own export are passed through
                    // UnguardFormula; values from other files are kept as written.
                    record.set(*header.columns[i], UnguardFormula(row.fields[i]));
                } else {
                    record.set(*header.columns[i], row.fields[i]);
                }
            }
        }
    }
    KeepReadable(records, folder, plan);
}

long long LineEnds(std::string_view text) {
    long long ends = 0;
    // In a file whose lines end with CR alone, every CR counts as a line end; otherwise the count
    // is the number of lines ForEachTextLine visits.
    if (EndsLinesWithCr(text)) {
        for (char c : text) {
            ends += c == '\r' ? 1 : 0;
        }
        return ends;
    }
    ForEachTextLine(text, [&ends](std::string_view) { ++ends; });
    return ends;
}

// The fields of a line without a header: ten, or nine with a comma after the
// last, which stands for an empty tenth.
bool PlainFields(std::string_view line, std::vector<std::string_view>& fields) {
    // Always splits on commas; the separator HeaderSeparator found is used only for files with a
    // header.
    SplitCsvLine(line, ',', fields);
    // When the split gives nine fields and the trimmed line ends with a comma, an empty tenth
    // field is added.
    if (fields.size() == kPlainFieldCount - 1 && TrimView(line, " ").ends_with(',')) {
        fields.emplace_back();
    }
    return fields.size() == kPlainFieldCount;
}

void ReadPlainFile(std::string_view text, const std::string& folder, ImportPlan& plan) {
    plan.lineEnds = LineEnds(text);
    if (plan.lineEnds == 0) {
        plan.refusal = "File has no data";
        plan.refusalDetail = "Its lines must end with CR LF or LF.";
        return;
    }
    std::size_t number = 0;
    std::vector<ImportRecord> records = RecordsFor(text);
    std::vector<std::string_view> fields;
    bool allRead = true;
    ForEachTextLine(text, [&](std::string_view line) {
        ++number;
        // After the first bad line, the remaining lines are skipped, but `number` keeps counting.
        if (!allRead) {
            return;
        }
        if (!PlainFields(line, fields)) {
            allRead = false;
            plan.refusal = "Columns are not Correct";
            plan.refusalDetail = "Line " + std::to_string(number) + " has " +
                                 std::to_string(fields.size()) +
                                 " fields; a file without a header row needs 10 on every line, "
                                 "or a first line that names its columns.";
            return;
        }
        ImportRecord& record = records.emplace_back();
        record.line = number;
        record.reserve(line.size());
        const auto& columns = PlainFileColumns();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            record.set(columns[i], fields[i]);
        }
    });
    if (allRead) {
        KeepReadable(records, folder, plan);
    }
}
}  // namespace

ImportPlan ReadImportPlan(std::string_view bytes, const std::string& attachmentFolder) {
    ImportPlan plan;
    // Empty input is refused before decoding, with no detail text.
    if (bytes.empty()) {
        plan.refusal = "File is empty or does not contain Quoted-comma-separated columns";
        return plan;
    }
    std::string storage;
    // `text` may point into `storage`, so `storage` must stay alive while `text` is read.
    const std::string_view text = DecodeTextFile(bytes, storage);
    const char separator = HeaderSeparator(text);
    CsvRecordReader reader(text, separator);
    CsvRecord first;
    // A file with no first record, or whose first record is not a header, is read as plain
    // ten-field lines.
    if (reader.next(first)) {
        if (const auto header = ReadHeader(first.fields)) {
            ReadHeaderFile(text, *header, separator, attachmentFolder, plan);
            return plan;
        }
    }
    ReadPlainFile(text, attachmentFolder, plan);
    return plan;
}

std::string DescribeUnreadable(const std::vector<ImportProblem>& unreadable, std::size_t shown,
                               const std::string& lineBreak) {
    std::string text;
    // For 25 problems with `shown` at 20, this writes 20 lines joined by `lineBreak` and then "...
    // and 5 more lines that cannot be read". A problem with no field name leaves out the ", field"
    // part.
    for (std::size_t i = 0; i < unreadable.size() && i < shown; ++i) {
        const ImportProblem& problem = unreadable[i];
        text += (i == 0 ? "" : lineBreak) + "Line " + std::to_string(problem.line) +
                (problem.field.empty() ? "" : ", " + problem.field) + ": " + problem.reason;
    }
    if (unreadable.size() > shown) {
        text += lineBreak + "... and " + std::to_string(unreadable.size() - shown) +
                " more lines that cannot be read";
    }
    return text;
}
