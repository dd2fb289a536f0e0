/*
 * Produces and converts month-day-year texts, taking today from the program clock.
 */
#include "base/dates.h"

#include <algorithm>
#include <cstdio>

#include "base/clock.h"

std::string TodayMdy(char separator) {
    const ClockTime now = Now();
    char text[16];
    // Each modulo keeps its field within the printed width, so the text fits the 16-byte buffer.
    std::snprintf(text, sizeof text, "%02d%c%02d%c%04d", now.month % 100, separator, now.day % 100,
                  separator, now.year % 10000);
    return text;
}

std::string DateToYmd(const std::string& mdy) {
    const std::string source = mdy.empty() ? TodayMdy() : mdy;
    std::string digits;
    for (char c : source) {
        if (c != ' ' && c != '-' && c != '/' && c != '.') {
            digits += c;
        }
    }
    // Read as MMDDYYYY: the year is the last four characters.
    const std::string year = digits.size() >= 4 ? digits.substr(digits.size() - 4) : digits;
    // "08/31/2014" gives digits "08312014", then "2014" + "08" + "31" = "20140831"; with fewer
    // than four digits the whole text is the year, and the clamped start keeps substr from
    // throwing.
    return year + digits.substr(0, 2) + digits.substr(std::min<size_t>(2, digits.size()), 2);
}
