// Seats of a licence: the assignments of its copies to devices and people, the
// number of seats bought, and the totals the asset page and the report show.
// Seat codes are stored like the other codes: enciphered under the catalogue's
// protection when it has one.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct SeatAssignment {
    long long seatId = 0;  // 0: not stored yet
    long long swid = 0;
    long copy = 0;
    std::string holder;   // a device's description or a person's name
    bool person = false;  // false: a device of the Devices list
    std::string code;     // readable
    std::string notes;
    std::string assigned;  // YYYYMMDD
};

// A title's seats: copies bought (the number kept with each licence row of the
// title, or 1 for a row without one) and seats assigned to any of its rows.
struct SeatTotals {
    long purchased = 0;
    long assigned = 0;
    long available() const { return purchased - assigned; }
    bool overAssigned() const { return assigned > purchased; }
};

// The seat tables of the open catalogue, created when missing. False when
// they could not be (reported).
bool EnsureSeatTables();

// The licence's assignments by copy number; false when unreadable (reported).
bool ReadAssignments(long long swid, std::vector<SeatAssignment>& out);
// Stores a new assignment and sets its seatId; false on failure (reported).
bool InsertAssignment(SeatAssignment& seat);
bool UpdateAssignment(const SeatAssignment& seat);
bool DeleteAssignment(long long seatId);
// The copy number the next seat of the licence gets: one above the highest.
long NextSeatCopy(long long swid);
// Who holds copy `copy` of the licence in a seat other than `exceptSeat`;
// nullopt when no other seat has that copy (or it cannot be read: reported).
std::optional<std::string> CopyHeldBy(long long swid, long copy, long long exceptSeat);

// The number of seats bought kept with the licence; nullopt when none is.
std::optional<long> StoredPurchased(long long swid);
// Keeps the number (nullopt removes it); false on failure (reported).
bool SetPurchased(long long swid, std::optional<long> count);

// The totals of the title of licence `swid`; false when unreadable (reported).
bool ReadSeatTotals(long long swid, SeatTotals& totals);
// The statement ReadSeatTotals runs, "?" standing for the licence's SWID.
std::string SeatTotalsSql();

// One line of the licence report.
struct TitleSeats {
    std::string title;
    SeatTotals totals;
    std::string expires;  // YYYYMMDD, the latest of the title's rows; "" when one has none
    bool expired = false;
};
// Every title with its seats: over-assigned titles first, then expired titles
// that still have seats assigned, then the rest, each part by title. `today`
// is a YYYYMMDD date. False when unreadable (reported).
bool ReadSeatReport(const std::string& today, std::vector<TitleSeats>& out);

// The statement listing the licences on a device ("?1" its name): those whose
// "Installed On Device" names it and those with a seat assigned to it.
std::string DeviceLicencesSql();
