/*
 * Keeps the seats of licences in the SeatAssignments and SeatCounts tables through bound
 * statements of the sl engine. Every read goes through ForEachRow and every write through Execute,
 * which report a failure with ReportSqlError. A code is passed through StoredSeatCode on its way
 * in and ReadableSeatCode on its way out, so callers only ever see readable codes. Totals and the
 * report are worked out in SQL per title, a row without a stored count giving one copy. Callers
 * run EnsureSeatTables before writing; ReadSeatReport checks itself whether the tables exist and
 * does not create them.
 */
#include "catalogue/asset_store.h"

#include <algorithm>
#include <functional>

#include "base/numbers.h"
#include "base/sql_error_log.h"
#include "db/engine/sl.h"
#include "db/seat_tables.h"
#include "protection/code_cipher.h"
#include "util/text.h"

namespace {
std::string StoredSeatCode(const std::string& code) {
    // With no password set, or a blank code, the code is stored as typed.
    if (CurrentPassword().empty() || TrimBlanks(code).empty()) {
        return code;
    }
    return EncryptCode(code, "");
}

std::string ReadableSeatCode(const std::string& stored) {
    // An empty stored code stays empty, as does any code while no password is set.
    if (CurrentPassword().empty() || stored.empty()) {
        return stored;
    }
    return DecipherText(stored, CurrentPassword());
}

// Runs a bound select and hands each row's set to `row`; false when it failed
// or stopped part way (reported).
bool ForEachRow(const std::string& sql, const std::vector<SlBound>& values,
                const std::function<void(int set)>& row) {
    const int set = slGetUnusedSetNumber();
    // The select's result is kept, so a failed select skips the loop and is reported.
    bool read = slSelBind(sql, set, values, "CE") == 0;
    while (read && slGetRow(set)) {
        row(set);
    }
    // A set that stops part way is caught after the loop, so rows already handed to `row` remain
    // with the caller. The set is closed before the report.
    if (read && slSetFailure(set) != 0) {
        read = false;
    }
    slCloseSet(set);
    if (!read) {
        ReportSqlError(sql);
    }
    return read;
}

bool Execute(const std::string& sql, const std::vector<SlBound>& values) {
    if (slExeBind(sql, values, "E") != 0) {
        ReportSqlError(sql);
        return false;
    }
    return true;
}

SlBound Id(long long id) {
    // Ids are bound as their decimal text.
    return slBuildBindDat(std::to_string(id));
}

std::vector<SlBound> SeatValues(const SeatAssignment& seat) {
    // The order matches the column lists: Copy, Holder, HolderKind ("P" or "D"), LicenseCode,
    // Notes, Assigned. An insert puts SWID in front; an update puts SeatID after.
    return {slBuildBindDat(std::to_string(seat.copy)),
            slBuildBindDat(seat.holder),
            slBuildBindDat(seat.person ? "P" : "D"),
            slBuildBindDat(StoredSeatCode(seat.code)),
            slBuildBindDat(seat.notes),
            slBuildBindDat(seat.assigned)};
}

// Seats of every row of a title, and copies bought: a row's own number or 1.
constexpr const char* kTitleTotalsSql =
    "SELECT (SELECT SUM(COALESCE(c.Purchased, 1)) FROM licenses l LEFT JOIN SeatCounts c "
    "ON c.SWID = l.SWID WHERE l.title = t.title) AS Purchased, "
    "(SELECT COUNT(*) FROM SeatAssignments s JOIN licenses l ON l.SWID = s.SWID "
    "WHERE l.title = t.title) AS Assigned FROM licenses t WHERE t.SWID = ?";

// Every title with its copies bought, its seats and its expiry. The seats are
// counted per licence first, so the statement reads each table once. A title
// expires on the latest date of its rows; a row without a date never expires,
// and neither does its title then. A title written in several ways (the same
// letters in other case) is shown as its first licence writes it.
constexpr const char* kReportSql =
    "SELECT f.title AS title, g.Purchased AS Purchased, g.Assigned AS Assigned, "
    "g.Expires AS Expires FROM (SELECT MIN(l.SWID) AS First, "
    "SUM(COALESCE(c.Purchased, 1)) AS Purchased, SUM(COALESCE(a.Seats, 0)) AS Assigned, "
    "CASE WHEN SUM(COALESCE(l.ExpireDate, '') = '') > 0 THEN '' ELSE MAX(l.ExpireDate) END "
    "AS Expires FROM licenses l LEFT JOIN SeatCounts c ON c.SWID = l.SWID "
    "LEFT JOIN (SELECT SWID, COUNT(*) AS Seats FROM SeatAssignments GROUP BY SWID) a "
    "ON a.SWID = l.SWID GROUP BY l.title) g JOIN licenses f ON f.SWID = g.First";
// The same for a catalogue that has never had seats: one copy per row.
constexpr const char* kReportWithoutSeatsSql =
    "SELECT f.title AS title, g.Purchased AS Purchased, 0 AS Assigned, g.Expires AS Expires "
    "FROM (SELECT MIN(l.SWID) AS First, COUNT(*) AS Purchased, "
    "CASE WHEN SUM(COALESCE(l.ExpireDate, '') = '') > 0 THEN '' ELSE MAX(l.ExpireDate) END "
    "AS Expires FROM licenses l GROUP BY l.title) g JOIN licenses f ON f.SWID = g.First";

bool IsYmd(const std::string& text) {
    // Eight digits only; since such dates all have the same width, comparing them as strings puts
    // them in date order.
    return text.size() == 8 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Rank 0 is over-assigned, 1 is expired with seats still assigned, 2 is the rest, which is the
// order the report lists.
int ReportRank(const TitleSeats& line) {
    if (line.totals.overAssigned()) {
        return 0;
    }
    return line.expired && line.totals.assigned > 0 ? 1 : 2;
}

// Lowercases byte by byte, so titles sort ignoring case; ties keep the query's order because the
// sort is stable.
std::string Folded(const std::string& text) {
    std::string folded = text;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return folded;
}
}  // namespace

bool EnsureSeatTables() {
    for (const char* sql :
         {kSeatTableSql, kSeatIndexSql, kTitleIndexSql, kSeatCountTableSql, kSeatCleanupSql}) {
        if (slExe(sql, "E") != 0) {
            ReportSqlError(sql);
            return false;
        }
    }
    return true;
}

bool ReadAssignments(long long swid, std::vector<SeatAssignment>& out) {
    out.clear();
    // Ordered by copy, then by SeatID, so twins keep the order they were stored in and the highest
    // copies come last, where the asset page marks seats beyond those bought.
    return ForEachRow("SELECT * FROM SeatAssignments WHERE SWID = ? ORDER BY Copy, SeatID",
                      {Id(swid)}, [&out](int set) {
                          SeatAssignment seat;
                          seat.seatId = std::atoll(slFN("SeatID", set).c_str());
                          seat.swid = std::atoll(slFN("SWID", set).c_str());
                          seat.copy = TextToLong(slFN("Copy", set));
                          seat.holder = slFN("Holder", set);
                          seat.person = slFN("HolderKind", set) == "P";
                          seat.code = ReadableSeatCode(slFN("LicenseCode", set));
                          seat.notes = slFN("Notes", set);
                          seat.assigned = slFN("Assigned", set);
                          out.push_back(std::move(seat));
                      });
}

bool InsertAssignment(SeatAssignment& seat) {
    std::vector<SlBound> values = {Id(seat.swid)};
    for (auto& value : SeatValues(seat)) {
        values.push_back(std::move(value));
    }
    if (!Execute("INSERT INTO SeatAssignments (SWID, Copy, Holder, HolderKind, LicenseCode, "
                 "Notes, Assigned) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 values)) {
        return false;
    }
    // The new SeatID is written back, so the caller holds the stored seat.
    seat.seatId = slGetInsertID();
    return true;
}

bool UpdateAssignment(const SeatAssignment& seat) {
    std::vector<SlBound> values = SeatValues(seat);
    values.push_back(Id(seat.seatId));
    return Execute(
        "UPDATE SeatAssignments SET Copy = ?, Holder = ?, HolderKind = ?, "
        "LicenseCode = ?, Notes = ?, Assigned = ? WHERE SeatID = ?",
        values);
}

bool DeleteAssignment(long long seatId) {
    return Execute("DELETE FROM SeatAssignments WHERE SeatID = ?", {Id(seatId)});
}

long NextSeatCopy(long long swid) {
    long highest = 0;
    // The read's result is not checked: on a failure `highest` stays 0, so the answer is 1.
    ForEachRow("SELECT MAX(Copy) AS Highest FROM SeatAssignments WHERE SWID = ?", {Id(swid)},
               [&highest](int set) { highest = TextToLong(slFN("Highest", set)); });
    return highest + 1;
}

// Only the oldest other holder is returned (LIMIT 1 by SeatID). A failed read returns nullopt, so
// the copy is treated as free once the failure is reported.
std::optional<std::string> CopyHeldBy(long long swid, long copy, long long exceptSeat) {
    std::optional<std::string> holder;
    ForEachRow(
        "SELECT Holder FROM SeatAssignments WHERE SWID = ? AND Copy = ? AND SeatID <> ? "
        "ORDER BY SeatID LIMIT 1",
        {Id(swid), slBuildBindDat(std::to_string(copy)), Id(exceptSeat)},
        [&holder](int set) { holder = slFN("Holder", set); });
    return holder;
}

std::optional<long> StoredPurchased(long long swid) {
    std::optional<long> count;
    ForEachRow("SELECT Purchased FROM SeatCounts WHERE SWID = ?", {Id(swid)}, [&count](int set) {
        // An empty field, like no row at all, leaves nullopt.
        const std::string text = slFN("Purchased", set);
        if (!text.empty()) {
            count = TextToLong(text);
        }
    });
    return count;
}

bool SetPurchased(long long swid, std::optional<long> count) {
    if (!count) {
        return Execute("DELETE FROM SeatCounts WHERE SWID = ?", {Id(swid)});
    }
    // INSERT OR REPLACE removes any row that clashes with the new one on a unique constraint
    // before writing it.
    return Execute("INSERT OR REPLACE INTO SeatCounts (SWID, Purchased) VALUES (?, ?)",
                   {Id(swid), slBuildBindDat(std::to_string(*count))});
}

bool ReadSeatTotals(long long swid, SeatTotals& totals) {
    // Reset first, so a failed read, or a SWID with no row, leaves both counts at 0.
    totals = SeatTotals{};
    return ForEachRow(kTitleTotalsSql, {Id(swid)}, [&totals](int set) {
        totals.purchased = TextToLong(slFN("Purchased", set));
        totals.assigned = TextToLong(slFN("Assigned", set));
    });
}

std::string SeatTotalsSql() {
    return kTitleTotalsSql;
}

bool ReadSeatReport(const std::string& today, std::vector<TitleSeats>& out) {
    out.clear();
    // The report only reads: a catalogue without the seat tables keeps it so.
    const bool seats = slIsTableNameValid("SeatAssignments") && slIsTableNameValid("SeatCounts");
    const bool read =
        ForEachRow(seats ? kReportSql : kReportWithoutSeatsSql, {}, [&out, &today](int set) {
            TitleSeats line;
            line.title = slFN("title", set);
            line.totals.purchased = TextToLong(slFN("Purchased", set));
            line.totals.assigned = TextToLong(slFN("Assigned", set));
            line.expires = slFN("Expires", set);
            // A date that is not eight digits, or is empty, never counts as expired.
            line.expired = IsYmd(line.expires) && line.expires < today;
            out.push_back(std::move(line));
        });
    // The lines read are sorted even when the read stopped part way.
    std::stable_sort(out.begin(), out.end(), [](const TitleSeats& a, const TitleSeats& b) {
        const int rankA = ReportRank(a);
        const int rankB = ReportRank(b);
        return rankA != rankB ? rankA < rankB : Folded(a.title) < Folded(b.title);
    });
    return read;
}

std::string DeviceLicencesSql() {
    // Only holders of kind 'D' count, so a person with the device's name does not match.
    return "SELECT * FROM licenses WHERE InstOnDevice = ?1 OR SWID IN (SELECT SWID FROM "
           "SeatAssignments WHERE Holder = ?1 AND HolderKind = 'D')";
}
