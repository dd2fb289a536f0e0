// The fields of one line of a comma-separated import file, by the file's own
// grammar (not the common CSV quoting rules): blanks before a field are
// skipped, every double quote toggles quoting, a quoted field's value runs to
// its last closing quote, a quote that is the line's last character ends the
// field, a separator after the last field adds none, doubled quotes are kept
// as they stand, and values lose their blanks (not tabs) at both ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The values of `line` (without its line end) in order; an empty line gives none.
std::vector<std::string> ParseCsvLine(std::string_view line, char separator = ',');

// The values ParseCsvLine gives, as views into `line`, into `values`.
void SplitCsvLine(std::string_view line, char separator, std::vector<std::string_view>& values);

// The number of values ParseCsvLine would give, without building them.
std::size_t CountCsvFields(std::string_view line, char separator = ',');
