/*
 * Works out from stored YYYYMMDD expiry dates which licences have expired or expire within
 * kExpiryWarningDays, and turns that into row colours, tooltips and a status-bar notice. Dates are
 * compared as whole-day counts from DayNumber: today comes from TodayDayNumber, and each stored
 * date passes through ParseYmd before ExpiryOf classifies it. ExpiryTip, ExpiryLookOf and
 * ExpiryNotice build text and colour on top of ExpiryOf. ShowExpiryNotice, ExpiryNoticeShown and
 * ListExpiringLicences read the open catalogue and write part 1 of the main form's status bar.
 */
#include "catalogue/expiry_watch.h"

#include <cstdio>

#include "base/clock.h"
#include "catalogue/licence_list.h"
#include "db/engine/sl.h"
#include "mainform/main_form.h"
#include "ui/ez.h"

namespace {
// Text colours for a light background; the list lightens them on a dark one.
constexpr long kExpiredColour = 0xC62828;   // red
constexpr long kExpiringColour = 0xA65F00;  // amber, dark enough to read on white

// Days since 1 January 1970 of a date of the proleptic Gregorian calendar.
long DayNumber(int year, int month, int day) {
    // Counts years from March, so February and its leap day come last in the shifted year; 1
    // January 1970 gives y=1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080 and finally
    // 584388+135080-719468 = 0.
    const int y = year - (month <= 2 ? 1 : 0);
    // Floors the division for negative years, so dates before year 0 still land in the right
    // 400-year era.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yearOfEra = y - era * 400;
    // Days from 1 March to the first of the month, plus the day: for January, (153*10+2)/5 = 306.
    const long dayOfYear = (153L * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must already lie in 1..12, since it indexes kDays directly; ParseYmd checks that
    // before calling.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

struct Ymd {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Eight digits of a real date, or false.
bool ParseYmd(const std::string& text, Ymd& date) {
    // On any false return, date may already hold partly parsed values, so callers must not read it
    // then.
    if (text.size() != 8) {
        return false;
    }
    int value[8];
    for (size_t i = 0; i < 8; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value[i] = text[i] - '0';
    }
    date.year = value[0] * 1000 + value[1] * 100 + value[2] * 10 + value[3];
    date.month = value[4] * 10 + value[5];
    date.day = value[6] * 10 + value[7];
    // The day is checked against the real month length: 20240229 passes and 20230229 fails, as do
    // month 00 and day 31 of April.
    return date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= DaysInMonth(date.year, date.month);
}

std::string Mdy(const Ymd& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.month, date.day, date.year);
    return text;
}

// Picks the word form by the count: Counted(1, "day", "days") is "1 day", Counted(3, ...) is "3
// days".
std::string Counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Expired and expiring licences among the rows the statement selects.
bool CountExpiries(ExpiryCounts& counts) {
    const long today = TodayDayNumber();
    const int set = slGetUnusedSetNumber();
    // Only rows with a stored expiry date are read; the rest can never count.
    bool read = slSel("SELECT ExpireDate FROM licenses WHERE ExpireDate <> ''", set) == 0;
    if (read) {
        while (slGetRow(set)) {
            counts.add(ExpiryOf(slFN("ExpireDate", set), today));
        }
        // The loop ends both at the last row and on a read error; the set's failure state tells
        // the two apart.
        read = slSetFailure(set) == 0;
    }
    // The set is closed on every path, including a failed select.
    slCloseSet(set);
    return read;
}
}  // namespace

long TodayDayNumber() {
    const ClockTime now = Now();
    return DayNumber(now.year, now.month, now.day);
}

Expiry ExpiryOf(const std::string& expireYmd, long today) {
    Ymd date;
    if (expireYmd.empty() || !ParseYmd(expireYmd, date)) {
        return Expiry::None;
    }
    // Example: an expiry of 20140831 read on 1 August 2014 gives 30 days and is Expiring; read on
    // 31 July it gives 31 and is None.
    const long days = DayNumber(date.year, date.month, date.day) - today;
    if (days < 0) {
        return Expiry::Expired;
    }
    return days <= kExpiryWarningDays ? Expiry::Expiring : Expiry::None;
}

std::string ExpiryTip(const std::string& expireYmd, long today) {
    const Expiry expiry = ExpiryOf(expireYmd, today);
    if (expiry == Expiry::None) {
        return "";
    }
    Ymd date;
    // Cannot fail here: ExpiryOf already parsed the same text to return a value other than None.
    ParseYmd(expireYmd, date);
    if (expiry == Expiry::Expired) {
        return "Expired on " + Mdy(date);
    }
    const long days = DayNumber(date.year, date.month, date.day) - today;
    const std::string when =
        days == 0 ? "today" : "in " + Counted(static_cast<int>(days), "day", "days");
    return "Expires on " + Mdy(date) + " (" + when + ")";
}

ExpiryLook ExpiryLookOf(const std::string& expireYmd, long today) {
    if (expireYmd.empty()) {
        // Skips parsing the date twice (here and in ExpiryTip) for the rows without one.
        return {};  // most rows: nothing to mark
    }
    const Expiry expiry = ExpiryOf(expireYmd, today);
    if (expiry == Expiry::None) {
        return {};
    }
    return {expiry == Expiry::Expired ? kExpiredColour : kExpiringColour,
            ExpiryTip(expireYmd, today)};
}

std::string ExpiryNotice(int expired, int expiring) {
    const std::string within = " within " + std::to_string(kExpiryWarningDays) + " days";
    // With 1 and 1 this gives "1 licence has expired, 1 expires within 30 days".
    if (expired > 0 && expiring > 0) {
        return Counted(expired, "licence has", "licences have") + " expired, " +
               Counted(expiring, "expires", "expire") + within;
    }
    if (expired > 0) {
        return Counted(expired, "licence has", "licences have") + " expired";
    }
    if (expiring > 0) {
        return Counted(expiring, "licence expires", "licences expire") + within;
    }
    return "";
}

void ShowExpiryNotice(const std::optional<ExpiryCounts>& counted) {
    ExpiryCounts counts;
    // Counts passed in are used as they are, without touching the catalogue.
    if (counted) {
        counts = *counted;
    } else if (!slIsOpen() || !CountExpiries(counts)) {
        return;
    }
    const std::string notice = ExpiryNotice(counts.expired, counts.expiring);
    // An empty notice leaves part 1 of the status bar as it was rather than clearing it.
    if (!notice.empty()) {
        EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 1, notice);
    }
}

bool ExpiryNoticeShown() {
    ExpiryCounts counts;
    if (!slIsOpen() || !CountExpiries(counts)) {
        return false;
    }
    const std::string notice = ExpiryNotice(counts.expired, counts.expiring);
    // Recounts from the catalogue and compares the exact text, so a notice shown before a licence
    // changed no longer matches.
    return !notice.empty() && EZ_GETSBTEXT(kMainForm, mainid::kStatusBar, 1) == notice;
}

void ListExpiringLicences() {
    const long today = TodayDayNumber();
    ExpiryCounts counts;
    // The filter lambda sees every row with an expiry date; it tallies each one and keeps only
    // those expired or expiring.
    const int listed = ListLicences("SELECT * FROM licenses WHERE ExpireDate <> ''", {},
                                    [&](const std::string& expireYmd) {
                                        const Expiry expiry = ExpiryOf(expireYmd, today);
                                        counts.add(expiry);
                                        return expiry != Expiry::None;
                                    });
    // A negative count leaves the list's sort and the status bar untouched.
    if (listed >= 0) {
        // Re-sorts by the column and direction kept in the main form's user data, so the filtered
        // list keeps the user's chosen order.
        EZ_LVSORT(kMainForm, mainid::kLicenceList,
                  static_cast<int>(EZ_GETUSERDATA(kMainForm, mainslot::kSortColumn)),
                  static_cast<int>(EZ_GETUSERDATA(kMainForm, mainslot::kSortDirection)));
        EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 1,
                     listed == 0 ? "0 Title Found" : ExpiryNotice(counts.expired, counts.expiring));
    }
}
