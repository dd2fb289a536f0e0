#include "sync/catalogue_sync.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "base/clock.h"
#include "base/machine_name.h"
#include "base/platform_paths.h"
#include "base/safe_file.h"
#include "db/engine/sl.h"
#include "db/page_cache.h"
#include "db/protection_row.h"
#include "preferences/server_settings.h"
#include "protection/content_digest.h"
#include "protection/random_uuid.h"
#include "sync/sync_record.h"

namespace {
using syncrec::Field;
using syncrec::Kind;
using syncrec::Record;

std::function<void(const std::string&)>& StepHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

void Step(const std::string& name) {
    if (StepHook()) {
        StepHook()(name);
    }
}

// A failure that ends the sync: both transactions are rolled back.
struct SyncStop {
    std::string words;
};

[[noreturn]] void Stop(std::string words) {
    throw SyncStop{std::move(words)};
}

[[noreturn]] void ServerStop(const pg::Connection& server) {
    Stop(ConnectionFailureWords(server.failure(), server.detail()));
}

[[noreturn]] void LocalStop(const std::string& what) {
    Stop("The catalogue file could not be " + what + ": " + slGetError());
}

void ServerExec(pg::Connection& server, const std::string& statement,
                const std::vector<pg::Value>& values = {}, std::vector<pg::Row>* rows = nullptr) {
    if (!server.Exec(statement, values, rows)) {
        ServerStop(server);
    }
}

void LocalExec(const std::string& statement, const std::vector<SlBound>& values) {
    if (slExeBind(statement, values, "E") != 0) {
        LocalStop("written");
    }
}

std::string Folded(const std::string& text) {
    std::string folded = text;
    for (char& c : folded) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return folded;
}

// ---------------------------------------------------------------- server schema

const char* const kServerTables[] = {
    "CREATE TABLE korvane.catalogues (name text PRIMARY KEY, revision bigint NOT NULL "
    "DEFAULT 0, protection bytea)",
    "CREATE TABLE korvane.licences (catalogue text NOT NULL REFERENCES korvane.catalogues "
    "(name), uuid text NOT NULL, revision bigint NOT NULL, deleted boolean NOT NULL DEFAULT "
    "false, record bytea, PRIMARY KEY (catalogue, uuid))",
    "CREATE INDEX licences_by_revision ON korvane.licences (catalogue, revision)",
    "CREATE TABLE korvane.code_lists (catalogue text NOT NULL REFERENCES korvane.catalogues "
    "(name), list text NOT NULL, description text NOT NULL)",
    "CREATE UNIQUE INDEX code_lists_once ON korvane.code_lists (catalogue, list, "
    "lower(description))",
    "CREATE TABLE korvane.attachments (catalogue text NOT NULL REFERENCES korvane.catalogues "
    "(name), name text NOT NULL, hash text NOT NULL, content bytea NOT NULL, PRIMARY KEY "
    "(catalogue, name))",
};

// The program's schema on the server, made the first time; a newer version
// than this program knows ends the sync before anything is touched.
void EnsureServerSchema(pg::Connection& server) {
    ServerExec(server, "BEGIN");
    // Two programs making the schema at once wait for each other.
    ServerExec(server, "SELECT pg_advisory_xact_lock(hashtext('korvane schema'))::text");
    ServerExec(server, "CREATE SCHEMA IF NOT EXISTS korvane");
    ServerExec(server,
               "CREATE TABLE IF NOT EXISTS korvane.schema_version (version integer NOT NULL)");
    std::vector<pg::Row> rows;
    ServerExec(server, "SELECT coalesce(max(version), 0)::text FROM korvane.schema_version", {},
               &rows);
    const int version = rows.empty() || !rows[0][0] ? 0 : std::stoi(*rows[0][0]);
    if (version > kServerSchemaVersion) {
        server.Exec("ROLLBACK");
        Stop("The server's tables were made by a newer version of Korvane (version " +
             std::to_string(version) + "; this one knows version " +
             std::to_string(kServerSchemaVersion) +
             "). Update Korvane to sync with this server; nothing was changed.");
    }
    if (version == 0) {
        for (const char* statement : kServerTables) {
            ServerExec(server, statement);
        }
        ServerExec(server, "INSERT INTO korvane.schema_version (version) VALUES ($1)",
                   {pg::Text(std::to_string(kServerSchemaVersion))});
    }
    ServerExec(server, "COMMIT");
}

// ---------------------------------------------------------------- code lists

struct CodeTable {
    const char* table;
    const char* idColumn;
    const char* descriptionColumn;
    const char* list;  // its name on the server
};
const CodeTable kCodeTables[] = {
    {"Categories", "Category_ID", "Description", "category"},
    {"KeyCodeTypes", "KeyType_ID", "KeyType_Description", "keytype"},
    {"PayCodeTypes", "PayType_ID", "PayType_Description", "paytype"},
};

const CodeTable& CodeTableNamed(const std::string& table) {
    for (const CodeTable& code : kCodeTables) {
        if (table == code.table) {
            return code;
        }
    }
    return kCodeTables[0];
}

struct CodeMap {
    std::map<std::string, std::string> descriptionById;
    std::map<std::string, std::string> idByFolded;
};

CodeMap ReadCodeMap(const CodeTable& code) {
    CodeMap map;
    const int set = slGetUnusedSetNumber();
    if (slSel(std::string("SELECT ") + code.idColumn + " AS id, " + code.descriptionColumn +
                  " AS description FROM " + code.table + " ORDER BY " + code.idColumn,
              set, "E") != 0) {
        slCloseSet(set);
        LocalStop("read");
    }
    while (slGetRow(set)) {
        const std::string id = slFN("id", set);
        const std::string description = slFN("description", set);
        map.descriptionById[id] = description;
        map.idByFolded.emplace(Folded(description), id);
    }
    const bool failed = slSetFailure(set) != 0;
    slCloseSet(set);
    if (failed) {
        LocalStop("read");
    }
    return map;
}

// ---------------------------------------------------------------- local rows

struct Local {
    std::map<std::string, CodeMap> codes;  // by table
    std::map<long long, Record> licences;  // by SWID
};

std::string LicenceSelect() {
    std::string select = "SELECT SWID";
    for (const auto& column : syncrec::Columns()) {
        select += std::string(", ") + column.name;
    }
    return select + " FROM licenses ORDER BY SWID";
}

Kind KindOf(SlType type) {
    switch (type) {
        case SlType::kInteger:
            return Kind::kInteger;
        case SlType::kReal:
            return Kind::kReal;
        case SlType::kText:
            return Kind::kText;
        case SlType::kBlob:
            return Kind::kBlob;
        case SlType::kNull:
            break;
    }
    return Kind::kNull;
}

long long NumberOf(std::string_view text) {
    long long number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

// Every licence, its columns read by place: one pass over the table.
void ReadLicences(Local& local) {
    const auto& columns = syncrec::Columns();
    std::vector<const CodeMap*> codeMaps(columns.size(), nullptr);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].codeTable != nullptr) {
            codeMaps[i] = &local.codes[columns[i].codeTable];
        }
    }
    const int set = slGetUnusedSetNumber();
    if (slSel(LicenceSelect(), set, "E") != 0) {
        slCloseSet(set);
        LocalStop("read");
    }
    std::string code;
    while (slGetRow(set)) {
        Record record(columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int at = static_cast<int>(i) + 1;
            Field& field = record[i];
            field.kind = KindOf(slFNTypeAt(at, set));
            if (field.kind == Kind::kNull) {
                continue;
            }
            const std::string_view bytes = slFNViewAt(at, set);
            if (codeMaps[i] != nullptr) {
                // A number of a code list travels as its description; one that
                // names no entry travels as no value.
                code.assign(bytes);
                const auto found = codeMaps[i]->descriptionById.find(code);
                field = found == codeMaps[i]->descriptionById.end()
                            ? Field{}
                            : Field{Kind::kText, found->second};
            } else {
                field.bytes.assign(bytes);
            }
        }
        local.licences.emplace_hint(local.licences.end(), NumberOf(slFNViewAt(0, set)),
                                    std::move(record));
    }
    const bool failed = slSetFailure(set) != 0;
    slCloseSet(set);
    if (failed) {
        LocalStop("read");
    }
}

// The number of a description in a code list of the file, added when missing.
std::string CodeId(Local& local, const std::string& table, const std::string& description) {
    CodeMap& map = local.codes[table];
    const auto found = map.idByFolded.find(Folded(description));
    if (found != map.idByFolded.end()) {
        return found->second;
    }
    const CodeTable& code = CodeTableNamed(table);
    LocalExec(
        std::string("INSERT INTO ") + code.table + " (" + code.descriptionColumn + ") VALUES (?)",
        {slBuildBindDat(description)});
    const std::string id = std::to_string(slGetInsertID());
    map.idByFolded[Folded(description)] = id;
    map.descriptionById[id] = description;
    return id;
}

std::vector<SlBound> BoundRecord(Local& local, const Record& record) {
    const auto& columns = syncrec::Columns();
    std::vector<SlBound> values;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Field& field = record[i];
        if (field.kind == Kind::kNull) {
            values.push_back(slBindNull());
        } else if (columns[i].codeTable != nullptr) {
            values.push_back(slBuildBindDat(CodeId(local, columns[i].codeTable, field.bytes)));
        } else if (field.kind == Kind::kBlob) {
            values.push_back(slBuildBindDat(field.bytes, ""));
        } else {
            values.push_back(slBuildBindDat(field.bytes));
        }
    }
    return values;
}

long long InsertLicence(Local& local, const Record& record) {
    std::string names;
    std::string marks;
    for (const auto& column : syncrec::Columns()) {
        names += std::string(names.empty() ? "" : ", ") + column.name;
        marks += marks.empty() ? "?" : ", ?";
    }
    LocalExec("INSERT INTO licenses (" + names + ") VALUES (" + marks + ")",
              BoundRecord(local, record));
    const long long swid = slGetInsertID();
    local.licences[swid] = record;
    return swid;
}

void UpdateLicence(Local& local, long long swid, const Record& record) {
    std::string sets;
    for (const auto& column : syncrec::Columns()) {
        sets += std::string(sets.empty() ? "" : ", ") + column.name + " = ?";
    }
    std::vector<SlBound> values = BoundRecord(local, record);
    values.push_back(slBuildBindDat(std::to_string(swid)));
    LocalExec("UPDATE licenses SET " + sets + " WHERE SWID = ?", values);
    local.licences[swid] = record;
}

void DeleteLicence(Local& local, long long swid) {
    LocalExec("DELETE FROM licenses WHERE SWID = ?", {slBuildBindDat(std::to_string(swid))});
    local.licences.erase(swid);
}

void RememberSynced(long long swid, const std::string& uuid, const Record& record) {
    LocalExec("INSERT OR REPLACE INTO SyncIdentity (SWID, Uuid, Synced) VALUES (?, ?, ?)",
              {slBuildBindDat(std::to_string(swid)), slBuildBindDat(uuid),
               slBuildBindDat(syncrec::RecordHashes(record), "")});
}

// The same for a licence whose identity is kept already.
void RememberSyncedKnown(long long swid, const Record& record) {
    LocalExec(
        "UPDATE SyncIdentity SET Synced = ? WHERE SWID = ?",
        {slBuildBindDat(syncrec::RecordHashes(record), ""), slBuildBindDat(std::to_string(swid))});
}

void ForgetIdentity(const std::string& uuid) {
    LocalExec("DELETE FROM SyncIdentity WHERE Uuid = ?", {slBuildBindDat(uuid)});
}

struct Identity {
    long long swid = 0;
    std::string uuid;
    std::string synced;  // the fingerprints at the last sync; empty: never synced
};

// Every licence gets an identity the first time a sync sees it, kept in a
// commit of its own before the sync: a sync repeated after the file lost its
// side of an earlier one sends the same licences under the same identities.
void AssignIdentities() {
    if (slBegin() != 0) {
        LocalStop("written");
    }
    if (slExe(syncrec::kIdentityTableSql, "E") != 0 || slExe(syncrec::kStateTableSql, "E") != 0) {
        slRollback();
        LocalStop("written");
    }
    std::vector<long long> numbers;
    const int set = slGetUnusedSetNumber();
    if (slSel("SELECT SWID FROM licenses WHERE SWID NOT IN (SELECT SWID FROM SyncIdentity) "
              "ORDER BY SWID",
              set, "E") != 0) {
        slCloseSet(set);
        slRollback();
        LocalStop("read");
    }
    while (slGetRow(set)) {
        numbers.push_back(NumberOf(slFNViewAt(0, set)));
    }
    const bool failed = slSetFailure(set) != 0;
    slCloseSet(set);
    if (failed) {
        slRollback();
        LocalStop("read");
    }
    // A random identity per licence, from the system's random source; given
    // in their order to the licences in theirs, so that both the table and
    // its index of identities grow at their ends.
    std::vector<std::string> uuids = RandomUuids(numbers.size());
    std::sort(uuids.begin(), uuids.end());
    if (uuids.size() != numbers.size()) {
        slRollback();
        Stop("No random source: the licences' identities cannot be made.");
    }
    std::vector<SlBound> values(2);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        values[0] = slBuildBindDat(std::to_string(numbers[i]));
        values[1] = slBuildBindDat(uuids[i]);
        if (slExeBind("INSERT INTO SyncIdentity (SWID, Uuid) VALUES (?, ?)", values, "E") != 0) {
            slRollback();
            LocalStop("written");
        }
    }
    if (slCommit() != 0) {
        slRollback();
        LocalStop("written");
    }
}

std::vector<Identity> ReadIdentities() {
    std::vector<Identity> identities;
    const int set = slGetUnusedSetNumber();
    if (slSel("SELECT SWID, Uuid, Synced FROM SyncIdentity ORDER BY SWID", set, "E") != 0) {
        slCloseSet(set);
        LocalStop("read");
    }
    while (slGetRow(set)) {
        identities.push_back({NumberOf(slFNViewAt(0, set)), std::string(slFNViewAt(1, set)),
                              std::string(slFNViewAt(2, set))});
    }
    const bool failed = slSetFailure(set) != 0;
    slCloseSet(set);
    if (failed) {
        LocalStop("read");
    }
    return identities;
}

// ---------------------------------------------------------------- protection

// What makes the codes readable: the stored password and the key facts. Two
// files can share their codes only when these are equal.
std::string Pack(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) {
        out += std::to_string(part.size()) + ":" + part;
    }
    return out;
}

std::vector<std::string> Unpack(const std::string& packed) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at < packed.size()) {
        const auto colon = packed.find(':', at);
        if (colon == std::string::npos) {
            break;
        }
        const std::size_t size = std::stoul(packed.substr(at, colon - at));
        parts.push_back(packed.substr(colon + 1, size));
        at = colon + 1 + size;
    }
    return parts;
}

std::string LocalProtection() {
    ProtectionRow row;
    if (!ReadProtectionRow(row)) {
        LocalStop("read");
    }
    std::vector<std::string> settings;
    if (slSelAry("SELECT pw FROM system WHERE ID = 1", settings, "Q13") != 0) {
        LocalStop("read");
    }
    const std::string pw = settings.size() > 1 ? settings[1] : "";
    if (pw.empty() && row.keyCheck.empty()) {
        return "";
    }
    return Pack(
        {pw, row.salt, std::to_string(row.passes), std::to_string(row.memoryBytes), row.keyCheck});
}

void AdoptProtection(const std::string& packed) {
    const std::vector<std::string> parts = Unpack(packed);
    if (parts.size() != 5) {
        Stop(
            "The server's record of the catalogue's password cannot be read; nothing was changed.");
    }
    LocalExec("UPDATE system SET pw = ? WHERE ID = 1", {slBuildBindDat(parts[0])});
    ProtectionRow row;
    row.salt = parts[1];
    row.passes = std::stoll(parts[2]);
    row.memoryBytes = std::stoll(parts[3]);
    row.keyCheck = parts[4];
    std::string failed;
    if (WriteProtectionKey(row, failed) != 0) {
        LocalStop("written");
    }
}

// ---------------------------------------------------------------- the merge

struct Merged {
    Record record;
    bool conflict = false;
};

// Field by field against what both had at the last sync: a field changed on
// one side only takes that side's value; changed on both to different values,
// the server's value stays and the licence is in conflict.
Merged Merge(const std::string& synced, const Record& mine, const Record& theirs) {
    Merged merged;
    merged.record = theirs;
    for (std::size_t i = 0; i < theirs.size(); ++i) {
        if (mine[i] == theirs[i]) {
            continue;
        }
        const bool mineChanged = !syncrec::FieldAsSynced(synced, i, mine[i]);
        const bool theirsChanged = !syncrec::FieldAsSynced(synced, i, theirs[i]);
        if (mineChanged && !theirsChanged) {
            merged.record[i] = mine[i];
        } else if (mineChanged && theirsChanged) {
            merged.conflict = true;
        }
    }
    return merged;
}

std::string TitleOf(const Record& record) {
    return record[syncrec::TitleIndex()].bytes;
}

std::string Today() {
    const ClockTime now = Now();
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.year, now.month, now.day);
    return text;
}

// ---------------------------------------------------------------- going out

struct Outgoing {
    std::string uuid;
    bool deleted = false;
    std::string record;
    std::vector<std::string> attached;  // the names of the files it names
};

// The keys and index of the licences' table, as the table was made with them.
const char* const kLicenceKeys[] = {
    "ALTER TABLE korvane.licences ADD CONSTRAINT licences_pkey PRIMARY KEY (catalogue, uuid), "
    "ADD CONSTRAINT licences_catalogue_fkey FOREIGN KEY (catalogue) REFERENCES "
    "korvane.catalogues (name)",
    "CREATE INDEX licences_by_revision ON korvane.licences (catalogue, revision)",
};

// When the licences' table holds no row at all (the first catalogue of a
// server): its keys and index are dropped, inside this transaction, to be
// built again once the rows are in; no other program sees the table without
// them. Where that cannot be done (another login owns the table, another
// sync holds it) the rows go in with the keys in place.
bool BuildKeysAfterCopy(pg::Connection& server) {
    std::vector<pg::Row> rows;
    ServerExec(server,
               "SELECT CASE WHEN EXISTS (SELECT 1 FROM korvane.licences) THEN 't' ELSE 'f' END", {},
               &rows);
    if (rows.empty() || rows[0].at(0).value_or("t") != "f") {
        return false;
    }
    ServerExec(server, "SAVEPOINT korvane_keys");
    ServerExec(server, "SET LOCAL lock_timeout = '2s'");
    const bool dropped =
        server.Exec(
            "ALTER TABLE korvane.licences DROP CONSTRAINT licences_pkey, DROP CONSTRAINT "
            "licences_catalogue_fkey") &&
        server.Exec("DROP INDEX korvane.licences_by_revision") &&
        server.Exec(
            "SELECT CASE WHEN EXISTS (SELECT 1 FROM korvane.licences) THEN 't' ELSE 'f' "
            "END",
            {}, &rows) &&
        !rows.empty() && rows[0].at(0).value_or("t") == "f";
    if (!dropped) {
        if (server.failure() == pg::Failure::kConnectionLost) {
            ServerStop(server);
        }
        ServerExec(server, "ROLLBACK TO SAVEPOINT korvane_keys");
    }
    ServerExec(server, "RELEASE SAVEPOINT korvane_keys");
    ServerExec(server, "SET LOCAL lock_timeout TO DEFAULT");
    return dropped;
}

void Push(pg::Connection& server, const std::string& catalogue, long long revision,
          const std::vector<Outgoing>& out, bool firstRows) {
    if (out.empty()) {
        return;
    }
    std::size_t size = 32;
    for (const Outgoing& row : out) {
        size += catalogue.size() + row.uuid.size() + row.record.size() + 48;
    }
    // The rows in COPY's binary form: the records travel as their bytes.
    std::string data;
    data.reserve(size);
    pg::AppendBinaryCopyHeader(data);
    for (const Outgoing& row : out) {
        pg::AppendBinaryCopyRow(data, firstRows ? 5 : 3);
        if (firstRows) {
            pg::AppendBinaryCopyBytes(data, catalogue);
        }
        pg::AppendBinaryCopyBytes(data, row.uuid);
        if (firstRows) {
            pg::AppendBinaryCopyBigint(data, revision);
        }
        pg::AppendBinaryCopyBoolean(data, row.deleted);
        if (row.deleted) {
            pg::AppendBinaryCopyNull(data);
        } else {
            pg::AppendBinaryCopyBytes(data, row.record);
        }
    }
    pg::AppendBinaryCopyTrailer(data);
    if (firstRows) {
        // The catalogue has no licence on the server yet: the rows go straight
        // into the table, and into an empty table before its keys and index
        // are built (once over all rows rather than row by row).
        const bool rebuild = BuildKeysAfterCopy(server);
        if (!server.CopyIn("COPY korvane.licences (catalogue, uuid, revision, deleted, record) "
                           "FROM STDIN (FORMAT binary)",
                           data)) {
            ServerStop(server);
        }
        if (rebuild) {
            for (const char* statement : kLicenceKeys) {
                ServerExec(server, statement);
            }
        }
        return;
    }
    ServerExec(server,
               "CREATE TEMP TABLE korvane_incoming (uuid text, deleted boolean, record bytea) "
               "ON COMMIT DROP");
    if (!server.CopyIn("COPY korvane_incoming (uuid, deleted, record) FROM STDIN (FORMAT binary)",
                       data)) {
        ServerStop(server);
    }
    ServerExec(server,
               "INSERT INTO korvane.licences (catalogue, uuid, revision, deleted, record) "
               "SELECT $1, uuid, $2, deleted, record FROM korvane_incoming "
               "ON CONFLICT (catalogue, uuid) DO UPDATE SET revision = EXCLUDED.revision, "
               "deleted = EXCLUDED.deleted, record = EXCLUDED.record",
               {pg::Text(catalogue), pg::Text(std::to_string(revision))});
}

void SyncCodeLists(pg::Connection& server, const std::string& catalogue, Local& local) {
    std::vector<pg::Row> rows;
    ServerExec(server, "SELECT list, description FROM korvane.code_lists WHERE catalogue = $1",
               {pg::Text(catalogue)}, &rows);
    std::set<std::pair<std::string, std::string>> onServer;
    for (const pg::Row& row : rows) {
        const std::string list = row[0].value_or("");
        const std::string description = row[1].value_or("");
        onServer.insert({list, Folded(description)});
        for (const CodeTable& code : kCodeTables) {
            if (list == code.list && !description.empty()) {
                CodeId(local, code.table, description);
            }
        }
    }
    for (const CodeTable& code : kCodeTables) {
        for (const auto& [id, description] : local.codes[code.table].descriptionById) {
            (void)id;
            if (!description.empty() && onServer.count({code.list, Folded(description)}) == 0) {
                ServerExec(server,
                           "INSERT INTO korvane.code_lists (catalogue, list, description) VALUES "
                           "($1, $2, $3) ON CONFLICT DO NOTHING",
                           {pg::Text(catalogue), pg::Text(code.list), pg::Text(description)});
                onServer.insert({code.list, Folded(description)});
            }
        }
    }
}

// ---------------------------------------------------------------- one sync

struct Run {
    const SyncTarget& target;
    pg::Connection& server;
    SyncResult& result;
    Local local;
    std::vector<Outgoing> out;
    std::set<long long> received;   // SWIDs of the licences written from the server's rows
    std::set<std::string> vacated;  // files whose licences now name a copy under a free name
};

// ---------------------------------------------------------------- attachments

// The copies of attached files travel with the licences that name them, each
// kept on the server under its stored name; a name once there keeps its
// bytes. A licence changed here that names a file the server holds with other
// bytes under that name has its file stored under a free name first (so the
// other machines' file stays theirs). A copy goes out with a licence that goes
// out when the server has none of that name; one larger than the limit stays
// on this machine and is named in the result. A licence that comes in brings
// the copies it names that this machine lacks; where this machine holds
// another file under the same name, the copy that comes in is stored under a
// free name and the licence names that one, so no file here is overwritten.

const std::size_t kAttachmentColumns[] = {syncrec::ColumnIndex("LicenseFileName"),
                                          syncrec::ColumnIndex("InstallFileName")};

std::string AttachmentName(const Record& record, std::size_t column) {
    const Field& field = record[column];
    return field.kind == Kind::kNull ? "" : FileNameOf(field.bytes);
}

// A licence going out: its record's bytes and the files it names.
Outgoing Going(const std::string& uuid, const Record& record) {
    Outgoing row{uuid, false, syncrec::Encode(record), {}};
    for (const std::size_t column : kAttachmentColumns) {
        std::string name = AttachmentName(record, column);
        if (!name.empty()) {
            row.attached.push_back(std::move(name));
        }
    }
    return row;
}

std::string LimitText(long long bytes) {
    const long long mb = 1024 * 1024;
    if (bytes >= mb && bytes % mb == 0) {
        return std::to_string(bytes / mb) + " MB";
    }
    return std::to_string(bytes) + " bytes";
}

// The digests of the copies the server holds for the catalogue, by name.
std::map<std::string, std::string> ServerAttachments(Run& run) {
    std::vector<pg::Row> rows;
    ServerExec(run.server, "SELECT name, hash FROM korvane.attachments WHERE catalogue = $1",
               {pg::Text(run.target.catalogue)}, &rows);
    std::map<std::string, std::string> digests;
    for (const pg::Row& row : rows) {
        digests[row.at(0).value_or("")] = row.at(1).value_or("");
    }
    return digests;
}

// The size of a regular file; nothing for anything else.
std::optional<long long> RegularFileSize(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        return std::nullopt;
    }
    return static_cast<long long>(size);
}

// The whole file; the sync stops when it cannot be read.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        Stop("The attached file " + path + " could not be read; nothing was changed.");
    }
    return bytes;
}

bool LocalFileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// A new copy in the folder of attached files, complete or not there at all.
void WriteAttachment(const std::string& folder, const std::string& name, const std::string& bytes) {
    std::string why;
    if (!EnsurePrivateFolders(folder, &why)) {
        Stop("The folder of attached files " + folder + " could not be made: " + why);
    }
    SafeFileWriter out(folder + name);
    out.UseTemporaryName(".copy-", ".part");
    if (!out.Open() || !out.Write(bytes) || !out.Commit()) {
        Stop("The attached file " + folder + name + " could not be written: " + out.Error());
    }
}

// "app (2).lic", "app (3).lic", ...: the first that neither this machine nor
// the server holds.
std::string FreeAttachmentName(const std::string& folder, const std::string& name,
                               const std::map<std::string, std::string>& onServer) {
    const std::filesystem::path path(name);
    for (int number = 2;; ++number) {
        const std::string candidate =
            path.stem().string() + " (" + std::to_string(number) + ")" + path.extension().string();
        if (onServer.count(candidate) == 0 && !LocalFileExists(folder + candidate)) {
            return candidate;
        }
    }
}

// Every licence here naming `from` names `to` instead.
void RenameAttachment(Local& local, const std::string& from, const std::string& to) {
    std::vector<std::pair<long long, Record>> changed;
    for (const auto& [swid, record] : local.licences) {
        Record renamed = record;
        for (const std::size_t column : kAttachmentColumns) {
            if (AttachmentName(renamed, column) == from) {
                renamed[column] = {Kind::kText, to};
            }
        }
        if (renamed != record) {
            changed.emplace_back(swid, std::move(renamed));
        }
    }
    for (const auto& [swid, record] : changed) {
        UpdateLicence(local, swid, record);
    }
}

// Before the merge: the files of the licences changed here whose names the
// server holds with other bytes are copied to free names, and the licences
// name the copies. The file under the old name goes once the sync is written.
void SeparateAttachments(Run& run, const std::set<std::string>& changedNames,
                         const std::map<std::string, std::string>& onServer) {
    const std::string& folder = run.target.attachmentFolder;
    for (const std::string& name : changedNames) {
        const auto stored = onServer.find(name);
        const std::optional<long long> size = RegularFileSize(folder + name);
        if (stored == onServer.end() || !size || *size > run.target.attachmentLimit) {
            continue;
        }
        const std::string bytes = ReadWholeFile(folder + name);
        if (ContentDigest(bytes) == stored->second) {
            continue;
        }
        const std::string free = FreeAttachmentName(folder, name, onServer);
        WriteAttachment(folder, free, bytes);
        RenameAttachment(run.local, name, free);
        run.vacated.insert(name);
        run.result.notes.push_back("\"" + name +
                                   "\" differs from the file of that name on the server: it "
                                   "travels as \"" +
                                   free + "\".");
    }
}

// After the sync is written: a file no licence names any more since its
// licences took a copy under a free name.
void RemoveVacatedFiles(const std::string& folder, const std::set<std::string>& vacated) {
    for (const std::string& name : vacated) {
        const int set = slGetUnusedSetNumber();
        bool named = true;  // a count that cannot be read keeps the file
        if (slSelBind("SELECT count(*) AS n FROM licenses WHERE LicenseFileName = ? OR "
                      "InstallFileName = ?",
                      set, {slBuildBindDat(name), slBuildBindDat(name)}, "E") == 0 &&
            slGetRow(set)) {
            named = slFN("n", set) != "0";
        }
        slCloseSet(set);
        if (!named) {
            std::error_code ignored;
            std::filesystem::remove(folder + name, ignored);
        }
    }
}

void ReceiveAttachments(Run& run, const std::map<std::string, std::string>& onServer) {
    const std::string& folder = run.target.attachmentFolder;
    std::set<std::string> missing;  // named by a licence that came in, held nowhere
    for (const long long swid : run.received) {
        const auto licence = run.local.licences.find(swid);
        if (licence == run.local.licences.end()) {
            continue;
        }
        Record record = licence->second;
        for (const std::size_t column : kAttachmentColumns) {
            const std::string name = AttachmentName(record, column);
            const auto stored = onServer.find(name);
            if (!name.empty() && stored == onServer.end() && !LocalFileExists(folder + name) &&
                missing.insert(name).second) {
                run.result.notes.push_back(
                    "\"" + name + "\", attached to \"" + TitleOf(record) +
                    "\", is not on the server: it stayed on the machine it was attached on.");
            }
            if (name.empty() || stored == onServer.end()) {
                continue;
            }
            std::string target = name;
            if (LocalFileExists(folder + name)) {
                if (RegularFileSize(folder + name) &&
                    ContentDigest(ReadWholeFile(folder + name)) == stored->second) {
                    continue;
                }
                target = FreeAttachmentName(folder, name, onServer);
            }
            std::vector<pg::Row> rows;
            ServerExec(run.server,
                       "SELECT content FROM korvane.attachments WHERE catalogue = $1 AND name = $2",
                       {pg::Text(run.target.catalogue), pg::Text(name)}, &rows);
            if (rows.empty() || !rows[0].at(0)) {
                continue;
            }
            if (ContentDigest(*rows[0][0]) != stored->second) {
                run.result.notes.push_back("The server's copy of \"" + name +
                                           "\" is damaged: it was not taken.");
                continue;
            }
            WriteAttachment(folder, target, *rows[0][0]);
            if (target != name) {
                record[column] = {Kind::kText, target};
                run.result.notes.push_back("\"" + name +
                                           "\" that came in differs from the file of that name "
                                           "here: it was stored as \"" +
                                           target + "\".");
            }
        }
        if (record != licence->second) {
            UpdateLicence(run.local, swid, record);
        }
    }
}

void SendAttachments(Run& run, std::map<std::string, std::string>& onServer) {
    std::set<std::string> names;
    for (const Outgoing& row : run.out) {
        for (const std::string& name : row.attached) {
            if (onServer.count(name) == 0) {
                names.insert(name);
            }
        }
    }
    for (const std::string& name : names) {
        const std::string path = run.target.attachmentFolder + name;
        const std::optional<long long> size = RegularFileSize(path);
        if (!size) {
            continue;  // no copy here to send
        }
        if (*size > run.target.attachmentLimit) {
            run.result.notes.push_back("\"" + name + "\" is larger than " +
                                       LimitText(run.target.attachmentLimit) +
                                       ": it stays local, on this machine only.");
            continue;
        }
        const std::string bytes = ReadWholeFile(path);
        const std::string digest = ContentDigest(bytes);
        ServerExec(
            run.server,
            "INSERT INTO korvane.attachments (catalogue, name, hash, content) VALUES ($1, "
            "$2, $3, $4)",
            {pg::Text(run.target.catalogue), pg::Text(name), pg::Text(digest), pg::Bytes(bytes)});
        onServer[name] = digest;
    }
}

std::string ServerKey(const pg::Settings& settings) {
    return settings.host + ":" + std::to_string(settings.port) + "/" + settings.database + "/" +
           settings.login;
}

void SyncInsideTransactions(Run& run) {
    const std::string& name = run.target.catalogue;
    pg::Connection& server = run.server;
    ServerExec(server,
               "INSERT INTO korvane.catalogues (name) VALUES ($1) ON CONFLICT (name) DO NOTHING",
               {pg::Text(name)});
    std::vector<pg::Row> rows;
    ServerExec(server,
               "SELECT revision::text, protection FROM korvane.catalogues WHERE name = $1 FOR "
               "UPDATE",
               {pg::Text(name)}, &rows);
    const long long serverRevision = std::stoll(rows.at(0).at(0).value_or("0"));
    const std::optional<std::string> serverProtection = rows[0][1];

    // Where this file stands: a file synced with another server or under
    // another name starts afresh.
    std::vector<std::string> state;
    if (slSelAry("SELECT Catalogue, Server, Revision FROM SyncState WHERE ID = 1", state, "Q13") !=
        0) {
        LocalStop("read");
    }
    long long lastRevision = 0;
    std::string lastProtection;
    bool syncedBefore = false;
    if (state.size() > 1) {
        std::vector<std::string> values;
        std::size_t from = 0;
        for (std::size_t to; (to = state[1].find('\r', from)) != std::string::npos; from = to + 1) {
            values.push_back(state[1].substr(from, to - from));
        }
        values.push_back(state[1].substr(from));
        if (values.size() >= 3 && values[0] == name && values[1] == ServerKey(run.target.server)) {
            lastRevision = std::stoll(values[2].empty() ? "0" : values[2]);
            syncedBefore = true;
        }
    }
    if (!syncedBefore) {
        LocalExec("UPDATE SyncIdentity SET Synced = NULL", {});
    } else {
        // The protection is a blob: read it on its own, byte for byte.
        const int set = slGetUnusedSetNumber();
        if (slSel("SELECT Protection FROM SyncState WHERE ID = 1", set, "E") == 0 &&
            slGetRow(set)) {
            lastProtection = slFN("Protection", set);
        }
        slCloseSet(set);
    }

    for (const CodeTable& code : kCodeTables) {
        run.local.codes[code.table] = ReadCodeMap(code);
    }
    ReadLicences(run.local);

    // The codes of both sides must be under the same password.
    std::string protection = LocalProtection();
    if (serverRevision == 0) {
        // The first file to sync the catalogue gives it its protection.
    } else if (serverProtection.value_or("") != protection) {
        if (!syncedBefore && run.local.licences.empty() && !serverProtection.value_or("").empty()) {
            AdoptProtection(*serverProtection);
            protection = *serverProtection;
            run.result.notes.push_back(
                "The catalogue on the server is protected by a password; this file now has the "
                "same password. Open it again and log in with that password to read the codes.");
        } else if (syncedBefore && serverProtection.value_or("") == lastProtection &&
                   serverRevision == lastRevision) {
            // The password was changed here since the last sync and nothing
            // came in since: every code goes out under the new one.
        } else {
            Stop(
                "The catalogue on the server is protected by a different password than this "
                "file. Give both the same password (or sync before changing it) and sync again; "
                "nothing was changed.");
        }
    }
    run.result.plainCodes = protection.empty();

    SyncCodeLists(server, name, run.local);

    std::vector<Identity> identities = ReadIdentities();
    std::unordered_map<std::string, std::size_t> byUuid;
    byUuid.reserve(identities.size());
    for (std::size_t i = 0; i < identities.size(); ++i) {
        byUuid[identities[i].uuid] = i;
    }
    std::vector<bool> handled(identities.size(), false);

    std::map<std::string, std::string> attachments = ServerAttachments(run);
    std::set<std::string> changedNames;
    for (const Identity& identity : identities) {
        const auto mine = run.local.licences.find(identity.swid);
        if (mine != run.local.licences.end() &&
            !syncrec::SameAsSynced(mine->second, identity.synced)) {
            for (const std::size_t column : kAttachmentColumns) {
                const std::string attached = AttachmentName(mine->second, column);
                if (!attached.empty()) {
                    changedNames.insert(attached);
                }
            }
        }
    }
    SeparateAttachments(run, changedNames, attachments);

    ServerExec(server,
               "SELECT uuid, CASE WHEN deleted THEN 't' ELSE 'f' END, record FROM "
               "korvane.licences WHERE catalogue = $1 AND revision > $2 ORDER BY revision, uuid",
               {pg::Text(name), pg::Text(std::to_string(lastRevision))}, &rows);
    Step("pulled");
    const std::string conflictMark = " (conflict " + run.target.machine + " " + Today() + ")";
    // The conflict copies made by this machine that arrive as new licences, by
    // their record without its title: a sync repeated after this file lost its
    // side of an earlier one finds the copy it sent then (read at the first
    // conflict only).
    std::optional<std::multimap<std::string, std::string>> arrivingCopies;
    const auto copyArrives = [&](const Record& mine) {
        const std::string mark = TitleOf(mine) + " (conflict " + run.target.machine + " ";
        if (!arrivingCopies) {
            arrivingCopies.emplace();
            for (const pg::Row& row : rows) {
                Record record;
                if (byUuid.count(row.at(0).value_or("")) == 0 && row.at(2) &&
                    syncrec::Decode(*row.at(2), record) &&
                    TitleOf(record).find(" (conflict ") != std::string::npos) {
                    std::string title = TitleOf(record);
                    record[syncrec::TitleIndex()] = Field{};
                    arrivingCopies->emplace(syncrec::Encode(record), std::move(title));
                }
            }
        }
        Record untitled = mine;
        untitled[syncrec::TitleIndex()] = Field{};
        const auto [from, to] = arrivingCopies->equal_range(syncrec::Encode(untitled));
        for (auto copy = from; copy != to; ++copy) {
            if (copy->second.rfind(mark, 0) == 0) {
                return true;
            }
        }
        return false;
    };

    for (const pg::Row& row : rows) {
        const std::string uuid = row.at(0).value_or("");
        const bool deleted = row.at(1).value_or("f") == "t";
        Record theirs;
        if (!deleted && !syncrec::Decode(row.at(2).value_or(""), theirs)) {
            run.result.notes.push_back(
                "A licence on the server cannot be read and was left there.");
            continue;
        }
        const auto known = byUuid.find(uuid);
        if (known == byUuid.end()) {
            if (!deleted) {
                const long long swid = InsertLicence(run.local, theirs);
                RememberSynced(swid, uuid, theirs);
                run.received.insert(swid);
                ++run.result.cameIn;
            }
            continue;
        }
        Identity& identity = identities[known->second];
        handled[known->second] = true;
        const auto mineAt = run.local.licences.find(identity.swid);
        const bool mineDeleted = mineAt == run.local.licences.end();
        const bool mineChanged =
            !mineDeleted && !syncrec::SameAsSynced(mineAt->second, identity.synced);
        if (deleted) {
            if (mineDeleted) {
                ForgetIdentity(uuid);
            } else if (!mineChanged) {
                DeleteLicence(run.local, identity.swid);
                ForgetIdentity(uuid);
                ++run.result.cameIn;
            } else {
                // Changed here, deleted elsewhere: the change is kept.
                run.out.push_back(Going(uuid, mineAt->second));
                RememberSynced(identity.swid, uuid, mineAt->second);
                run.result.notes.push_back("\"" + TitleOf(mineAt->second) +
                                           "\" was deleted on another machine and changed here: "
                                           "it was kept.");
            }
            continue;
        }
        if (mineDeleted) {
            if (syncrec::SameAsSynced(theirs, identity.synced)) {
                // The server holds what this file had: the deletion goes out.
                run.out.push_back({uuid, true, "", {}});
                ForgetIdentity(uuid);
            } else {
                // Deleted here, changed elsewhere: the changed licence comes back.
                ForgetIdentity(uuid);
                const long long swid = InsertLicence(run.local, theirs);
                RememberSynced(swid, uuid, theirs);
                run.received.insert(swid);
                ++run.result.cameIn;
                run.result.notes.push_back("\"" + TitleOf(theirs) +
                                           "\" was deleted here and changed on another machine: "
                                           "it was brought back.");
            }
            continue;
        }
        const Record mine = mineAt->second;
        if (!mineChanged || mine == theirs) {
            if (mine != theirs) {
                UpdateLicence(run.local, identity.swid, theirs);
                run.received.insert(identity.swid);
                ++run.result.cameIn;
            }
            RememberSynced(identity.swid, uuid, theirs);
            continue;
        }
        const Merged merged = Merge(identity.synced, mine, theirs);
        if (merged.record != mine) {
            UpdateLicence(run.local, identity.swid, merged.record);
            run.received.insert(identity.swid);
            ++run.result.cameIn;
        }
        if (merged.record != theirs) {
            run.out.push_back(Going(uuid, merged.record));
        }
        RememberSynced(identity.swid, uuid, merged.record);
        if (merged.conflict) {
            Record copy = mine;
            copy[syncrec::TitleIndex()] = {Kind::kText, TitleOf(mine) + conflictMark};
            if (copyArrives(mine)) {
                // Made by an earlier try of this sync: it comes in as a licence.
                run.result.conflicts.push_back(TitleOf(copy));
                continue;
            }
            const std::string copyUuid = RandomUuid();
            if (copyUuid.empty()) {
                Stop("No random source: the licences' identities cannot be made.");
            }
            const long long swid = InsertLicence(run.local, copy);
            RememberSynced(swid, copyUuid, copy);
            run.out.push_back(Going(copyUuid, copy));
            run.result.conflicts.push_back(TitleOf(copy));
        }
    }

    // What changed here and not on the server goes out; its fingerprints are
    // written while the server takes the rows.
    std::vector<long long> rememberLater;
    for (std::size_t i = 0; i < identities.size(); ++i) {
        if (handled[i]) {
            continue;
        }
        const Identity& identity = identities[i];
        const auto mineAt = run.local.licences.find(identity.swid);
        if (mineAt == run.local.licences.end()) {
            if (!identity.synced.empty()) {
                run.out.push_back({identity.uuid, true, "", {}});
            }
            ForgetIdentity(identity.uuid);
        } else if (!syncrec::SameAsSynced(mineAt->second, identity.synced)) {
            run.out.push_back(Going(identity.uuid, mineAt->second));
            rememberLater.push_back(identity.swid);
        }
    }
    run.result.wentOut = static_cast<int>(run.out.size());

    ReceiveAttachments(run, attachments);
    SendAttachments(run, attachments);

    long long revision = serverRevision;
    std::thread pushing;
    std::exception_ptr pushFailure;
    if (!run.out.empty() || serverRevision == 0 || serverProtection.value_or("") != protection) {
        revision = serverRevision + 1;
        // The server's work goes on beside the file's; only this thread uses
        // the connection until it is joined.
        pushing = std::thread([&run, &server, &name, &protection, &pushFailure, revision,
                               first = serverRevision == 0] {
            try {
                // A catalogue's revision is 0 until its first licences arrive with it.
                Push(server, name, revision, run.out, first);
                ServerExec(
                    server,
                    "UPDATE korvane.catalogues SET revision = $2, protection = $3 WHERE name = $1",
                    {pg::Text(name), pg::Text(std::to_string(revision)), pg::Bytes(protection)});
            } catch (...) {
                pushFailure = std::current_exception();
            }
        });
    }
    try {
        for (const long long swid : rememberLater) {
            RememberSyncedKnown(swid, run.local.licences.at(swid));
        }
    } catch (...) {
        if (pushing.joinable()) {
            pushing.join();
        }
        throw;
    }
    if (pushing.joinable()) {
        pushing.join();
    }
    if (pushFailure) {
        std::rethrow_exception(pushFailure);
    }
    Step("pushed");
    LocalExec(
        "INSERT OR REPLACE INTO SyncState (ID, Catalogue, Server, Revision, Protection) "
        "VALUES (1, ?, ?, ?, ?)",
        {slBuildBindDat(name), slBuildBindDat(ServerKey(run.target.server)),
         slBuildBindDat(std::to_string(revision)), slBuildBindDat(protection, "")});
}
}  // namespace

std::string SyncResult::Summary() const {
    if (!ok) {
        return "Sync failed: " + failure;
    }
    const auto count = [](int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string text = "Sync done: " + count(cameIn, "licence", "licences") + " came in, " +
                       std::to_string(wentOut) + " went out, ";
    if (conflicts.empty()) {
        text += "no conflict.";
    } else {
        text += count(static_cast<int>(conflicts.size()), "conflict", "conflicts") + ":";
        for (const std::string& title : conflicts) {
            text += " \"" + title + "\"";
        }
        text += ".";
    }
    for (const std::string& note : notes) {
        text += " " + note;
    }
    return text;
}

std::string CatalogueSyncName(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

void SetSyncStepHook(std::function<void(const std::string&)> hook) {
    StepHook() = std::move(hook);
}

bool ServerCatalogueNames(const pg::Settings& settings, std::vector<std::string>& names,
                          std::string& failure) {
    names.clear();
    pg::Connection server;
    if (!server.Open(settings)) {
        failure = ConnectionFailureWords(server.failure(), server.detail());
        return false;
    }
    std::vector<pg::Row> rows;
    if (!server.Exec("SELECT CASE WHEN to_regclass('korvane.catalogues') IS NULL THEN 'f' ELSE "
                     "'t' END",
                     {}, &rows)) {
        failure = ConnectionFailureWords(server.failure(), server.detail());
        return false;
    }
    if (rows.empty() || rows[0].at(0).value_or("f") != "t") {
        return true;  // nothing synced to this server yet
    }
    if (!server.Exec("SELECT name FROM korvane.catalogues ORDER BY name", {}, &rows)) {
        failure = ConnectionFailureWords(server.failure(), server.detail());
        return false;
    }
    for (const pg::Row& row : rows) {
        if (row.at(0)) {
            names.push_back(*row[0]);
        }
    }
    return true;
}

bool ReadCatalogueProtection(std::string& packed) {
    try {
        packed = LocalProtection();
        return true;
    } catch (const SyncStop&) {
        packed.clear();
        return false;
    }
}

bool CatalogueSyncedBefore() {
    std::vector<std::string> rows;
    return slSelAry("SELECT Revision FROM SyncState WHERE ID = 1", rows, "E") == 0 &&
           rows.size() > 1;
}

std::string SyncMachineName() {
    return MachineName();
}

SyncResult SyncOpenCatalogue(const SyncTarget& target) {
    SyncResult result;
    if (target.catalogue.empty()) {
        result.failure = "The catalogue has no name to keep it under on the server.";
        return result;
    }
    pg::Connection server;
    if (!server.Open(target.server)) {
        result.failure = ConnectionFailureWords(server.failure(), server.detail());
        return result;
    }
    Step("connected");
    bool serverOpen = false;
    bool localOpen = false;
    std::set<std::string> vacated;
    // The identities' index is filled in random order, the licences read
    // whole and their fingerprints written: in memory until the commits.
    const LargePageCache cache;
    try {
        AssignIdentities();
        Step("identified");
        EnsureServerSchema(server);
        ServerExec(server, "BEGIN");
        serverOpen = true;
        if (slBegin() != 0) {
            LocalStop("written");
        }
        localOpen = true;
        Run run{target, server, result, {}, {}, {}, {}};
        SyncInsideTransactions(run);
        vacated = std::move(run.vacated);
        ServerExec(server, "COMMIT");
        serverOpen = false;
        Step("server-committed");
        if (slCommit() != 0) {
            localOpen = false;
            slRollback();
            Stop("The server has the changes, but the catalogue file could not be written (" +
                 slGetError() + "); the next sync completes it.");
        }
        localOpen = false;
        result.ok = true;
        RemoveVacatedFiles(target.attachmentFolder, vacated);
    } catch (const SyncStop& stop) {
        if (serverOpen) {
            server.Exec("ROLLBACK");
        }
        if (localOpen) {
            slRollback();
        }
        result = SyncResult{};
        result.failure = stop.words;
    }
    return result;
}
