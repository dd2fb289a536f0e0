// Reading an imported value the way the detail page reads what is typed:
// dates into eight digits, amounts into plain numbers. A value that cannot be
// read gives the reason instead.
#pragma once

#include <string>
#include <string_view>

// YYYYMMDD, YYYY-MM-DD or M/D/YYYY (month and day with one or two digits) into
// "YYYYMMDD"; an empty text stays empty. False with the reason otherwise.
bool ReadImportDate(std::string_view text, std::string& ymd, std::string& reason);

// An amount with an optional currency sign and thousands separators into a
// plain number ("$1,234.50" -> "1234.50"); a comma with one or two digits after
// it and no point is a decimal comma. Empty stays empty. Negative amounts and
// anything else are refused with the reason.
bool ReadImportAmount(std::string_view text, std::string& number, std::string& reason);
