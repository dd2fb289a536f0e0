/*
 * Reads and writes the single protection row (ID 1). A read gives the defaults when the table or
 * the row is absent, and fails only on a select or fetch error. Each write first creates the table
 * and the row if needed, then runs one bound UPDATE; on failure, `failed` names the statement that
 * failed.
 */
#include "db/protection_row.h"

#include <vector>

#include "base/numbers.h"
#include "db/engine/sl.h"

namespace {
constexpr const char* kMakeRowSql = "INSERT OR IGNORE INTO protection (ID) VALUES (1)";

bool TableExists() {
    return slSelStr(
               "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
               "name = 'protection'") == "1";
}

// Runs the CREATE TABLE and then the INSERT OR IGNORE, stopping at the first nonzero result. When
// the table and row already exist, both change nothing, so this can run before every update.
int MakeRow(std::string& failed) {
    for (const char* sql : {kProtectionTableSql, kMakeRowSql}) {
        if (const int result = slExe(sql, "E"); result != 0) {
            failed = sql;
            return result;
        }
    }
    return 0;
}

int UpdateRow(const std::string& sql, const std::vector<SlBound>& values, std::string& failed) {
    if (const int made = MakeRow(failed); made != 0) {
        return made;
    }
    const int result = slExeBind(sql, values, "E");
    if (result != 0) {
        failed = sql;
    }
    return result;
}
}  // namespace

bool ReadProtectionRow(ProtectionRow& row) {
    row = ProtectionRow{};
    if (!TableExists()) {
        return true;
    }
    const int set = slGetUnusedSetNumber();
    bool read = slSel("SELECT * FROM protection WHERE ID = 1", set, "E") == 0;
    // A missing row is not a failure: read stays true and the row keeps its defaults. Only a fetch
    // error reported by slSetFailure makes read false.
    if (read && slGetRow(set)) {
        row.salt = slFN("Salt", set);
        row.passes = TextToLong(slFN("Passes", set));
        row.memoryBytes = TextToLong(slFN("MemoryBytes", set));
        row.keyCheck = slFN("KeyCheck", set);
        row.keepOldProtection = TextToLong(slFN("KeepOldProtection", set)) != 0;
        const std::string minutes = slFN("LockMinutes", set);
        // An empty LockMinutes value gives kDefaultLockMinutes rather than the 0 that TextToLong
        // would give.
        row.lockMinutes = minutes.empty() ? kDefaultLockMinutes : TextToLong(minutes);
    } else if (read && slSetFailure(set) != 0) {
        read = false;
    }
    slCloseSet(set);
    if (!read) {
        row = ProtectionRow{};
    }
    return read;
}

int WriteProtectionKey(const ProtectionRow& row, std::string& failed) {
    // The counts are bound as decimal text.
    return UpdateRow(
        "UPDATE protection SET Salt = ?, Passes = ?, MemoryBytes = ?, KeyCheck = ? WHERE ID = 1",
        {slBuildBindDat(row.salt), slBuildBindDat(std::to_string(row.passes)),
         slBuildBindDat(std::to_string(row.memoryBytes)), slBuildBindDat(row.keyCheck)},
        failed);
}

int WriteProtectionChoices(bool keepOldProtection, long lockMinutes, std::string& failed) {
    return UpdateRow("UPDATE protection SET KeepOldProtection = ?, LockMinutes = ? WHERE ID = 1",
                     {slBuildBindDat(keepOldProtection ? "1" : "0"),
                      slBuildBindDat(std::to_string(lockMinutes))},
                     failed);
}
