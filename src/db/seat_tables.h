// The program's own tables of seat assignments, beside the catalogue's: which
// seat of a licence went to which device or person, and how many seats were
// bought. Both are created when missing, so catalogues of any age take them;
// a trigger removes a licence's rows in the statement that deletes the licence.
#pragma once

inline constexpr const char* kSeatTableSql =
    "CREATE TABLE IF NOT EXISTS SeatAssignments (SeatID INTEGER PRIMARY KEY AUTOINCREMENT "
    "NOT NULL, SWID integer NOT NULL, Copy integer, Holder text COLLATE NOCASE, "
    "HolderKind varchar(1), LicenseCode blob, Notes text, Assigned varchar(8))";
inline constexpr const char* kSeatIndexSql =
    "CREATE INDEX IF NOT EXISTS SeatAssignmentsBySWID ON SeatAssignments (SWID)";
// A title's seats are counted over every licence row of that title: the rows
// are found by title, not by reading the whole list.
inline constexpr const char* kTitleIndexSql =
    "CREATE INDEX IF NOT EXISTS LicencesByTitle ON licenses (title)";
inline constexpr const char* kSeatCountTableSql =
    "CREATE TABLE IF NOT EXISTS SeatCounts (SWID integer NOT NULL PRIMARY KEY, "
    "Purchased integer)";
inline constexpr const char* kSeatCleanupSql =
    "CREATE TRIGGER IF NOT EXISTS SeatsGoWithLicence AFTER DELETE ON licenses BEGIN "
    "DELETE FROM SeatAssignments WHERE SWID = old.SWID; "
    "DELETE FROM SeatCounts WHERE SWID = old.SWID; END";
