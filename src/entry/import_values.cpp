/*
 * Turns imported date and amount texts into the stored forms, or gives a reason quoting the
 * trimmed text when it cannot. Dates are matched against three layouts in turn, checked against
 * the calendar and rebuilt as eight digits. Amounts lose one currency sign and a leading plus, are
 * refused when negative, and are split at a point or a decimal comma. The whole part then loses
 * its thousands commas. The helpers in the unnamed namespace serve only these two readers.
 */
#include "entry/import_values.h"

#include <array>

#include "util/text.h"

namespace {
// False for the empty text, so an empty date part never counts as a number.
bool AllDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Called here only on texts that passed AllDigits and hold at most four digits, so the sum cannot
// overflow an int.
int Number(std::string_view digits) {
    int value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

// Every fourth year is a leap year, except full centuries not divisible by 400: 2000 is one, 1900
// is not.
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Year 0 is refused, so "00000101" fails here even though its layout is right.
bool IsRealDate(int year, int month, int day) {
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    const int last = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    return day <= last;
}

// Pads one-digit values only; months and days never exceed 31 here.
std::string TwoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// The parts of a date written with `separator` between them.
bool SplitDate(std::string_view text, char separator, std::array<std::string_view, 3>& parts) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        // The first two parts end at the next separator, the third at the end of the text.
        const std::size_t end = i < 2 ? text.find(separator, start) : text.size();
        if (end == std::string_view::npos) {
            return false;
        }
        parts[i] = text.substr(start, end - start);
        start = end + 1;
    }
    // The third part must hold no separator, so "2024-01-02-03" is refused because its last part
    // would be "02-03".
    return text.find(separator, parts[2].data() - text.data()) == std::string_view::npos;
}

constexpr std::string_view kCurrencySigns[] = {"$", "\xE2\x82\xAC", "\xC2\xA3", "\xC2\xA5"};

// Takes off the first sign in kCurrencySigns that starts or ends the text, then trims the blanks
// it leaves. At most one sign is removed.
std::string_view WithoutCurrencySign(std::string_view text) {
    for (std::string_view sign : kCurrencySigns) {
        if (text.substr(0, sign.size()) == sign) {
            return TrimView(text.substr(sign.size()), " ");
        }
        if (text.size() >= sign.size() && text.substr(text.size() - sign.size()) == sign) {
            return TrimView(text.substr(0, text.size() - sign.size()), " ");
        }
    }
    return text;
}

// "1,234,567" -> "1234567" when every group after the first has three digits.
bool WithoutThousands(std::string_view whole, std::string& digits) {
    digits.clear();
    std::size_t group = 0;
    bool grouped = false;
    for (char c : whole) {
        if (c == ',') {
            // The first group may have one to three digits, and every later group must have
            // exactly three. An empty group, as in ",1" or "1,,2", is refused.
            if ((grouped && group != 3) || group == 0 || (!grouped && group > 3)) {
                return false;
            }
            grouped = true;
            group = 0;
            continue;
        }
        if (c < '0' || c > '9') {
            return false;
        }
        digits += c;
        ++group;
    }
    // With no comma any run of digits passes; with commas the last group must also have three
    // digits, so "12,34" fails.
    return !digits.empty() && (!grouped || group == 3);
}
}  // namespace

bool ReadImportDate(std::string_view text, std::string& ymd, std::string& reason) {
    text = TrimView(text, " \t");
    ymd.clear();
    if (text.empty()) {
        return true;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    std::array<std::string_view, 3> parts;
    // Tried in order: eight digits, then YYYY-MM-DD, then M/D/YYYY with one- or two-digit month
    // and day.
    if (text.size() == 8 && AllDigits(text)) {
        year = Number(text.substr(0, 4));
        month = Number(text.substr(4, 2));
        day = Number(text.substr(6, 2));
    } else if (SplitDate(text, '-', parts) && parts[0].size() == 4 && parts[1].size() == 2 &&
               parts[2].size() == 2 && AllDigits(parts[0]) && AllDigits(parts[1]) &&
               AllDigits(parts[2])) {
        year = Number(parts[0]);
        month = Number(parts[1]);
        day = Number(parts[2]);
    } else if (SplitDate(text, '/', parts) && parts[0].size() <= 2 && parts[1].size() <= 2 &&
               parts[2].size() == 4 && AllDigits(parts[0]) && AllDigits(parts[1]) &&
               AllDigits(parts[2])) {
        month = Number(parts[0]);
        day = Number(parts[1]);
        year = Number(parts[2]);
    } else {
        reason = "\"" + std::string(text) + "\" is not a date (YYYYMMDD, YYYY-MM-DD or M/D/YYYY)";
        return false;
    }
    if (!IsRealDate(year, month, day)) {
        reason = "\"" + std::string(text) + "\" is not a date of the calendar";
        return false;
    }
    const std::string yyyy = std::to_string(year);
    // Pads a year of fewer than four digits, so month 3, day 5, year 2024 gives "20240305" and
    // year 33 gives "0033…".
    ymd = std::string(4 - yyyy.size(), '0') + yyyy + TwoDigits(month) + TwoDigits(day);
    return true;
}

bool ReadImportAmount(std::string_view text, std::string& number, std::string& reason) {
    const std::string_view original = TrimView(text, " \t");
    number.clear();
    if (original.empty()) {
        return true;
    }
    std::string_view rest = WithoutCurrencySign(original);
    const auto refuse = [&](const std::string& why) {
        reason = "\"" + std::string(original) + "\" " + why;
        return false;
    };
    // A leading or trailing minus, or an opening parenthesis, marks the amount as negative.
    if (!rest.empty() && (rest.front() == '-' || rest.back() == '-' || rest.front() == '(')) {
        return refuse("is a negative amount");
    }
    if (!rest.empty() && rest.front() == '+') {
        rest.remove_prefix(1);
    }
    std::string_view whole = rest;
    std::string_view fraction;
    const std::size_t point = rest.find('.');
    const std::size_t lastComma = rest.rfind(',');
    if (point != std::string_view::npos) {
        whole = rest.substr(0, point);
        fraction = rest.substr(point + 1);
    } else if (lastComma != std::string_view::npos && rest.size() - lastComma - 1 <= 2 &&
               rest.find(',') == lastComma) {
        whole = rest.substr(0, lastComma);  // a decimal comma
        fraction = rest.substr(lastComma + 1);
    }
    std::string digits;
    // An empty whole part is read only when there is a fraction: ".5" gives "0.5", but a bare "$"
    // is refused.
    const bool wholeRead = whole.empty() ? !fraction.empty() : WithoutThousands(whole, digits);
    if (!wholeRead || (!fraction.empty() && !AllDigits(fraction)) ||
        (point != std::string_view::npos && fraction.empty() && whole.empty())) {
        return refuse("is not an amount");
    }
    number =
        (digits.empty() ? "0" : digits) + (fraction.empty() ? "" : "." + std::string(fraction));
    return true;
}
