// A licence as it travels to the sync server and back: every column of the
// licence but its local number, the three code-list columns by their
// description (the numbers differ from catalogue to catalogue), each value
// with its storage type, codes exactly as the catalogue stores them. Also the
// program's own tables beside the catalogue's that remember, per licence, its
// identity across machines and what it was at the last sync.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace syncrec {

enum class Kind : char { kNull = 'n', kInteger = 'i', kReal = 'r', kText = 't', kBlob = 'b' };

struct Field {
    Kind kind = Kind::kNull;
    std::string bytes;
    bool operator==(const Field& other) const = default;
};

// The travelling columns, in their fixed order.
struct Column {
    const char* name;       // the licence column
    const char* codeTable;  // for a code-list number: its table, else nullptr
};
const std::vector<Column>& Columns();
// The index of the title among Columns().
std::size_t TitleIndex();
// The index of the named column among Columns().
std::size_t ColumnIndex(std::string_view name);

using Record = std::vector<Field>;  // one Field per column

// The record as bytes (versioned) and back; false for bytes that are not one.
std::string Encode(const Record& record);
bool Decode(const std::string& bytes, Record& record);

// A fingerprint of one value (8 bytes), and the fingerprints of a record as
// SyncIdentity keeps them (db/sync_identity.h).
std::string FieldHash(const Field& field);
std::string RecordHashes(const Record& record);
// The same in the form earlier versions kept (16 bytes a value, no tag).
std::string EarlierFieldHash(const Field& field);
std::string EarlierRecordHashes(const Record& record);
// Whether the record is what the stored fingerprints (of either form) were
// taken of; false when nothing is stored.
bool SameAsSynced(const Record& record, const std::string& synced);
// Whether the value of column `column` is the one the stored fingerprints
// hold for it; false when they hold none.
bool FieldAsSynced(const std::string& synced, std::size_t column, const Field& field);

// The program's own tables: created when missing, in any catalogue.
inline constexpr const char* kIdentityTableSql =
    "CREATE TABLE IF NOT EXISTS SyncIdentity (SWID integer NOT NULL PRIMARY KEY, "
    "Uuid text NOT NULL UNIQUE, Synced blob)";
inline constexpr const char* kStateTableSql =
    "CREATE TABLE IF NOT EXISTS SyncState (ID integer NOT NULL PRIMARY KEY, Catalogue text, "
    "Server text, Revision integer, Protection blob)";

}  // namespace syncrec
