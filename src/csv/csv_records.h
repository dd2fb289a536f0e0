// Records of a CSV text as spreadsheets and CSV libraries write it (RFC 4180):
// a field in double quotes may hold separators, line breaks and quotes (doubled
// in the text, one in the value); a record ends at LF, CR LF or CR outside
// quotes; an empty last field is a field. Readers are lenient where writers
// differ: a quote inside an unquoted field is kept, and text after a closing
// quote belongs to the value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct CsvRecord {
    std::size_t line = 0;  // the text line the record starts on, from 1
    std::vector<std::string> fields;
};

// The separator of a text whose first line names its columns: the one of
// comma, semicolon and tab found most often outside quotes in that line
// (comma when none is).
char HeaderSeparator(std::string_view text);

class CsvRecordReader {
  public:
    CsvRecordReader(std::string_view text, char separator)
        : text_(text), separator_(separator), stops_{'"', '\r', '\n', separator} {}

    // The next record into `record`; false at the end of the text. Blank lines
    // are passed over.
    bool next(CsvRecord& record);

    // Set when the text ended inside a quoted field: the line it opened on.
    std::size_t unclosedQuoteLine() const { return unclosedQuoteLine_; }

  private:
    std::string_view text_;
    char separator_;
    char stops_[4];  // the characters that end a plain run
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::size_t unclosedQuoteLine_ = 0;
};

// Every record of the text.
std::vector<CsvRecord> ReadCsvRecords(std::string_view text, char separator);
