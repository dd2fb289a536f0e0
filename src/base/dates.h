// Date texts as the program stores them: eight digits YYYYMMDD.
#pragma once

#include <string>

// Month-day-year text ("08-31-2014", "08/31/2014", "08312014") to "20140831";
// an empty text gives today's date (from the program clock). Spaces, "-", "/"
// and "." are removed first; month and day must have two digits.
std::string DateToYmd(const std::string& mdy);

// Today as "MM/DD/YYYY" (or with another separator) from the program clock.
std::string TodayMdy(char separator = '/');
