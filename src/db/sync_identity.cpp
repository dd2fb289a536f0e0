/*
 * Locates each column's fingerprint in a SyncIdentity row's Synced value and zeroes the
 * fingerprints of the code columns. ForgetSyncedCodeFingerprints checks that the table exists,
 * reads every non-null Synced value into memory and closes the set, then rewrites each row with
 * its code fingerprints zeroed.
 */
#include "db/sync_identity.h"

#include <utility>
#include <vector>

#include "db/engine/sl.h"

namespace {
constexpr const char* kTableExistsSql =
    "SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' AND name = 'SyncIdentity'";
constexpr const char* kReadSql = "SELECT SWID, Synced FROM SyncIdentity WHERE Synced IS NOT NULL";
constexpr const char* kWriteSql = "UPDATE SyncIdentity SET Synced = ? WHERE SWID = ?";
}  // namespace

bool SyncedFingerprintPlace(const std::string& stored, std::size_t field, std::size_t& at,
                            std::size_t& length) {
    if (field >= kSyncedColumns) {
        return false;
    }
    // Current form: one tag byte, then 27 × 8 bytes, 217 bytes in all. Field 5 starts at 1 + 5 × 8
    // = 41.
    if (stored.size() == 1 + kSyncedColumns * kSyncedFingerprintBytes &&
        stored[0] == kSyncedFingerprintsTag) {
        at = 1 + field * kSyncedFingerprintBytes;
        length = kSyncedFingerprintBytes;
        return true;
    }
    // Earlier form: 27 × 16 = 432 bytes with no tag. Field 5 starts at 5 × 16 = 80.
    if (stored.size() == kSyncedColumns * kEarlierFingerprintBytes) {
        at = field * kEarlierFingerprintBytes;
        length = kEarlierFingerprintBytes;
        return true;
    }
    return false;
}

bool ForgetSyncedCodeFingerprints(std::string& failed) {
    std::vector<std::string> exists;
    if (slSelAry(kTableExistsSql, exists, "E") != 0 || exists.size() < 2) {
        failed = kTableExistsSql;
        return false;
    }
    if (exists[1] == "0") {
        return true;
    }
    std::vector<std::pair<std::string, std::string>> rows;  // SWID, fingerprints
    const int set = slGetUnusedSetNumber();
    if (slSel(kReadSql, set, "E") != 0) {
        slCloseSet(set);
        failed = kReadSql;
        return false;
    }
    // All rows are gathered and the set is closed before the first UPDATE runs.
    while (slGetRow(set)) {
        rows.emplace_back(slFN("SWID", set), slFN("Synced", set));
    }
    const bool readFailed = slSetFailure(set) != 0;
    slCloseSet(set);
    if (readFailed) {
        failed = kReadSql;
        return false;
    }
    for (auto& [swid, fingerprints] : rows) {
        for (const std::size_t field : kSyncedCodeFields) {
            std::size_t at = 0;
            std::size_t length = 0;
            if (SyncedFingerprintPlace(fingerprints, field, at, length)) {
                // Overwrites in place and keeps the value's length, so it still matches its form
                // on the next read. A value of neither form is written back unchanged.
                fingerprints.replace(at, length, length, '\0');
            }
        }
        if (slExeBind(kWriteSql, {slBuildBindDat(fingerprints, ""), slBuildBindDat(swid)}, "E") !=
            0) {
            failed = kWriteSql;
            return false;
        }
    }
    return true;
}
