/*
 * Splits CSV text into records with quoted fields. HeaderSeparator picks the separator from the
 * first line, a CsvRecordReader walks the text one record per next call, and ReadCsvRecords drains
 * a reader into a vector. The reader's position and line count stay in the reader between calls,
 * and next refills the caller's record, reusing its strings. The text is only viewed, so it must
 * outlive the reader.
 */
#include "csv/csv_records.h"

#include <array>

namespace {
constexpr char kQuote = '"';

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}
}  // namespace

// Counting stops at the first line end outside quotes, and quotes toggle, so separators inside
// quoted names are not counted. On a tie the earlier candidate wins. Example: "a;b;c,d" counts 1
// comma and 2 semicolons and gives ';'.
char HeaderSeparator(std::string_view text) {
    constexpr std::array<char, 3> kCandidates = {',', ';', '\t'};
    std::array<std::size_t, 3> counts = {0, 0, 0};
    bool quoted = false;
    for (char c : text) {
        if (c == kQuote) {
            quoted = !quoted;
        } else if (!quoted && IsLineEnd(c)) {
            break;
        } else if (!quoted) {
            for (std::size_t i = 0; i < kCandidates.size(); ++i) {
                counts[i] += c == kCandidates[i] ? 1 : 0;
            }
        }
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < kCandidates.size(); ++i) {
        if (counts[i] > counts[best]) {
            best = i;
        }
    }
    return kCandidates[best];
}

bool CsvRecordReader::next(CsvRecord& record) {
    // Blank lines between records hold no record.
    while (at_ < text_.size() && IsLineEnd(text_[at_])) {
        // LF counts a line, and so does a CR that is not followed by LF, so CR LF adds one line,
        // not two.
        if (text_[at_] == '\n' || at_ + 1 >= text_.size() || text_[at_ + 1] != '\n') {
            ++line_;
        }
        ++at_;
    }
    if (at_ >= text_.size()) {
        return false;
    }
    record.line = line_;
    // The record's texts from the last call keep their room.
    std::size_t count = 0;
    // Slots left from an earlier, longer record are cleared and reused; resize(count) later drops
    // the ones not filled.
    const auto nextField = [&record, &count]() -> std::string& {
        if (count == record.fields.size()) {
            record.fields.emplace_back();
        }
        std::string& slot = record.fields[count++];
        slot.clear();
        return slot;
    };
    std::string* field = &nextField();
    bool quoted = false;     // inside quotes now
    bool fieldStart = true;  // nothing of the field read yet
    std::size_t quoteLine = 0;
    while (at_ < text_.size()) {
        const char c = text_[at_++];
        if (quoted) {
            if (c == kQuote) {
                // Inside quotes, two quotes in a row add one quote to the value; a single quote
                // closes the quoting.
                if (at_ < text_.size() && text_[at_] == kQuote) {
                    *field += kQuote;  // a doubled quote is one quote
                    ++at_;
                } else {
                    quoted = false;
                }
            } else {
                // A line break inside quotes is part of the value but still advances the line
                // count, counted as in the blank-line loop.
                line_ += c == '\n' || (c == '\r' && (at_ >= text_.size() || text_[at_] != '\n'));
                *field += c;
                // The rest of the quoted text, up to the next quote or line end, is appended in
                // one piece.
                const std::size_t end = text_.find_first_of("\"\r\n", at_);
                const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
                field->append(text_.substr(at_, stop - at_));
                at_ = stop;
            }
            continue;
        }
        // A quote opens quoting only as a field's first character; any later quote falls through
        // and is kept as a plain character.
        if (c == kQuote && fieldStart) {
            quoted = true;
            fieldStart = false;
            quoteLine = line_;
            continue;
        }
        if (c == separator_) {
            field = &nextField();
            fieldStart = true;
            continue;
        }
        if (IsLineEnd(c)) {
            if (c == '\r' && at_ < text_.size() && text_[at_] == '\n') {
                ++at_;
            }
            ++line_;
            record.fields.resize(count);
            return true;
        }
        // The rest of a plain run of characters in one piece.
        const std::size_t end = text_.find_first_of(std::string_view(stops_, sizeof stops_), at_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        *field += c;
        field->append(text_.substr(at_, stop - at_));
        at_ = stop;
        fieldStart = false;
    }
    // When the text ends inside quotes, the field keeps the rest of the text and the record is
    // still returned.
    if (quoted) {
        unclosedQuoteLine_ = quoteLine;
    }
    record.fields.resize(count);
    return true;
}

std::vector<CsvRecord> ReadCsvRecords(std::string_view text, char separator) {
    std::vector<CsvRecord> records;
    CsvRecordReader reader(text, separator);
    CsvRecord record;
    while (reader.next(record)) {
        // The record is copied here because the reader reuses it on the next call.
        records.push_back(record);
    }
    return records;
}
