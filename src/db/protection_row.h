// The catalogue's own table of protection facts, beside the settings row: how
// its key is derived (salt and cost), the value that proves a key right, and
// the protection choices made in Preferences. Older catalogues lack the table
// until it is first written; they read as the defaults below.
#pragma once

#include <string>

inline constexpr const char* kProtectionTableSql =
    "CREATE TABLE IF NOT EXISTS protection (ID integer NOT NULL PRIMARY KEY, Salt blob, "
    "Passes integer, MemoryBytes integer, KeyCheck blob, KeepOldProtection integer DEFAULT 0, "
    "LockMinutes integer DEFAULT 10)";

inline constexpr long kDefaultLockMinutes = 10;

struct ProtectionRow {
    std::string salt;
    long long passes = 0;
    long long memoryBytes = 0;
    std::string keyCheck;  // empty: the codes are not under a derived key
    bool keepOldProtection = false;
    long lockMinutes = kDefaultLockMinutes;

    bool HasDerivedKey() const { return !keyCheck.empty(); }
};

// The row of the open catalogue; the defaults when it has none. False when
// the table exists but cannot be read (the row is then the defaults).
bool ReadProtectionRow(ProtectionRow& row);

// The statements that store the key columns of `row` (empty ones clear them),
// table and row made when missing. 0, or the failing statement's result with
// `failed` naming it. For use inside the caller's transaction.
int WriteProtectionKey(const ProtectionRow& row, std::string& failed);
// The same for the two Preferences choices.
int WriteProtectionChoices(bool keepOldProtection, long lockMinutes, std::string& failed);
