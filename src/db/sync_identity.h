// What the sync remembers per licence beside the catalogue's tables
// (SyncIdentity, made by the first sync): the licence's identity across
// machines and, in `Synced`, a fingerprint of each travelling column as it was
// at the last sync, in the sync's column order. Two forms are read: the
// current one (kSyncedFingerprintsTag, then 8 bytes per column) and the one of
// earlier versions (16 bytes per column, nothing before them); a sync writes
// the current one. A fingerprint of a code taken while the codes were plain
// would tell a readable code to anyone holding the file once the codes are
// under a password; when the codes move to another key, their fingerprints
// are forgotten instead (the next sync then counts those columns as changed
// here, which they are).
#pragma once

#include <cstddef>
#include <string>

inline constexpr std::size_t kSyncedColumns = 27;
inline constexpr char kSyncedFingerprintsTag = 2;
inline constexpr std::size_t kSyncedFingerprintBytes = 8;
inline constexpr std::size_t kEarlierFingerprintBytes = 16;
// The positions of the code columns (RegKey, KeyType1_Value, KeyType2_Value,
// KeyType3_Value) among the fingerprints.
inline constexpr std::size_t kSyncedCodeFields[] = {5, 7, 9, 11};

// Where the fingerprint of column `field` lies in a stored value: false for a
// value of neither form (it then tells nothing of any column).
bool SyncedFingerprintPlace(const std::string& stored, std::size_t field, std::size_t& at,
                            std::size_t& length);

// Inside the caller's transaction: every code fingerprint of SyncIdentity
// overwritten with zeros (a value no fingerprint has). True when done or when
// the catalogue was never synced; false with the failing statement in `failed`.
bool ForgetSyncedCodeFingerprints(std::string& failed);
