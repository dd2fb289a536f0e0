// Licences about to lapse: the text colour and tooltip of their list rows, the
// notice in part 1 of the status bar, and the list of just those licences.
// "Today" is the program clock's.
#pragma once

#include <optional>
#include <string>

enum class Expiry { None, Expiring, Expired };

// How many days ahead a licence counts as expiring.
inline constexpr int kExpiryWarningDays = 30;

// The day number of today on the program clock (days since 1 January 1970).
long TodayDayNumber();

// A stored expiry date (YYYYMMDD; empty when the expiry box is not checked) on
// the given day: passed, within kExpiryWarningDays (today included), or
// neither. A date that is not eight digits of a real month and day is none.
Expiry ExpiryOf(const std::string& expireYmd, long today);

// The hover text of a licence with that expiry date, "" when neither passed
// nor near: "Expired on MM/DD/YYYY", "Expires on MM/DD/YYYY (in N days)".
std::string ExpiryTip(const std::string& expireYmd, long today);

// The colour (0xRRGGBB, -1 for the list's own) and tooltip a listed licence's
// row gets from its expiry date.
struct ExpiryLook {
    long rgb = -1;
    std::string tip;
};
ExpiryLook ExpiryLookOf(const std::string& expireYmd, long today);

// "2 licences have expired, 3 expire within 30 days"; "" when both are 0.
std::string ExpiryNotice(int expired, int expiring);

// How many licences have expired and how many expire soon.
struct ExpiryCounts {
    int expired = 0;
    int expiring = 0;
    void add(Expiry expiry) {
        expired += expiry == Expiry::Expired ? 1 : 0;
        expiring += expiry == Expiry::Expiring ? 1 : 0;
    }
};

// Counts the licences of the open catalogue that have expired or expire soon
// (unless counted already, over every licence) and, when any, says so in part
// 1 of the status bar.
void ShowExpiryNotice(const std::optional<ExpiryCounts>& counted = std::nullopt);

// Part 1 of the status bar shows the notice for the catalogue as it is now.
bool ExpiryNoticeShown();

// Fills the list with just the licences that have expired or expire soon and
// shows the notice for them; the caller resets the filter and search boxes.
void ListExpiringLicences();
