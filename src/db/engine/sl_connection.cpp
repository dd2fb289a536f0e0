// The one open database, the last failure and the calls that act on the whole
// connection (open, close, transactions, table existence, insert id).
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "db/engine/sl.h"
#include "db/engine/sl_serial.h"
#include "db/engine/sl_state.h"

namespace sl_detail {
namespace {

// A locked file makes calls wait this long and then fail with SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 3000;

sqlite3* gConnection = nullptr;
long long gConnectionSerial = 0;
bool gTextIsUtf8 = false;  // of the open connection
std::map<int, ResultSet> gSets;
int gLastErrorNumber = 0;
std::string gLastErrorText;
// The engine's reason when the open file was found damaged; empty while none was.
std::string gDamage;

bool ShowsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// SQLite reads a name that starts with "file:" as a URI; a relative file of that
// name is meant as a plain file, so it is opened through "./".
std::string PlainFileName(const std::string& file) {
    if (file.rfind("file:", 0) == 0) {
        return "./" + file;
    }
    return file;
}

// SQLite opens lazily; a read of the schema shows at once whether the file is a
// database at all (a text file gives SQLITE_NOTADB) and whether it can be read.
int CheckReadable(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return rc;
}

// The engine makes a new file readable by everyone the umask allows; a new
// catalogue holds codes, so it is made first, empty and readable by its user
// alone (the engine takes an empty file as a new database). A name that exists,
// a link included, is left to the engine as it is.
void CreateMissingFilePrivately(const std::string& file) {
#ifndef _WIN32
    if (file == ":memory:") {
        return;
    }
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        ::close(descriptor);
    }
#else
    (void)file;
#endif
}

}  // namespace

// Whether the file keeps its text in UTF-8 (the program's files do; a file
// in UTF-16 has its text converted when read).
bool ReadsTextAsUtf8(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA encoding", -1, &statement, nullptr) != SQLITE_OK) {
        return false;
    }
    bool utf8 = false;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        utf8 = text != nullptr && std::string(reinterpret_cast<const char*>(text)) == "UTF-8";
    }
    sqlite3_finalize(statement);
    return utf8;
}

int UseSecureDelete(sqlite3* db) {
    return sqlite3_exec(db, "PRAGMA secure_delete = ON", nullptr, nullptr, nullptr);
}

sqlite3* Connection() {
    return gConnection;
}

std::map<int, ResultSet>& Sets() {
    return gSets;
}

int RecordFailure(int code, const std::string& text) {
    gLastErrorNumber = code;
    gLastErrorText = text;
    return code;
}

int RecordEngineFailure(int code) {
    RecordFailure(code, gConnection ? sqlite3_errmsg(gConnection) : sqlite3_errstr(code));
    if (gConnection && ShowsDamage(code) && gDamage.empty()) {
        gDamage = gLastErrorText;
    }
    return code;
}

int FailNoDatabase() {
    return RecordFailure(SQLITE_MISUSE, "no database is open");
}

bool HasFlag(const std::string& flags, const char* flag) {
    return flags.find(flag) != std::string::npos;
}

}  // namespace sl_detail

using namespace sl_detail;

int slOpen(const std::string& file, const std::string& flags) {
    slClose();
    if (file.empty()) {
        return RecordFailure(SQLITE_CANTOPEN, sqlite3_errstr(SQLITE_CANTOPEN));
    }
    // One thread uses the engine: no count of allocations behind a lock either
    // (about 6 % of an import's time).
    static const int kNoMemoryStatus = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)kNoMemoryStatus;
    // One thread uses the connection: no per-call locking.
    int mode = SQLITE_OPEN_NOMUTEX;
    if (HasFlag(flags, "R")) {
        mode |= SQLITE_OPEN_READONLY;
    } else {
        mode |= SQLITE_OPEN_READWRITE;
    }
    if (HasFlag(flags, "C") && !HasFlag(flags, "R")) {
        mode |= SQLITE_OPEN_CREATE;
        CreateMissingFilePrivately(PlainFileName(file));
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(PlainFileName(file).c_str(), &db, mode, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        rc = UseSecureDelete(db);
    }
    if (rc == SQLITE_OK) {
        rc = CheckReadable(db);
    }
    if (rc != SQLITE_OK) {
        rc &= 0xff;
        // The connection goes away with the failure; its message is kept.
        RecordFailure(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return rc;
    }
    gConnection = db;
    RegisterFunctions(db);
    gTextIsUtf8 = ReadsTextAsUtf8(db);
    return 0;
}

bool sl_detail::TextStoredAsUtf8() {
    return gConnection != nullptr && gTextIsUtf8;
}

long long slTotalChanges() {
    return gConnection ? sqlite3_total_changes64(gConnection) : 0;
}

void slClose() {
    ++gConnectionSerial;
    gSets.clear();  // statements are finalized before their connection closes
    ForgetCachedStatements();
    gDamage.clear();
    if (gConnection) {
        sqlite3_close(gConnection);
        gConnection = nullptr;
    }
}

long long slConnectionSerial() {
    return gConnectionSerial;
}

int slIsOpen() {
    return gConnection ? 1 : 0;
}

int slCheckWritable() {
    if (!gConnection) {
        return FailNoDatabase();
    }
    if (sqlite3_db_readonly(gConnection, "main") == 1) {
        return RecordFailure(SQLITE_READONLY, sqlite3_errstr(SQLITE_READONLY));
    }
    if (!sqlite3_get_autocommit(gConnection)) {
        return 0;  // a write transaction of the caller's is open
    }
    // Taking the write lock shows a lock held by another program; changing the
    // header's user version (to the value it has) makes the engine open its
    // journal, which shows a folder that cannot be written.
    int rc = sqlite3_exec(gConnection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        return RecordFailure(rc & 0xff, sqlite3_errstr(rc & 0xff));
    }
    int version = 0;
    {
        Statement statement;
        if (PrepareFirst("PRAGMA user_version", statement) == SQLITE_OK && statement &&
            sqlite3_step(statement.get()) == SQLITE_ROW) {
            version = sqlite3_column_int(statement.get(), 0);
        }
    }
    // Run as the program's statements are, so a test can make it fail as a
    // full disk does.
    const std::string touch = "PRAGMA user_version = " + std::to_string(version);
    {
        Statement statement;
        rc = PrepareFirst(touch, statement);
        if (rc == SQLITE_OK && statement) {
            rc = RunToEnd(statement.get());
        }
    }
    if (!sqlite3_get_autocommit(gConnection)) {
        sqlite3_exec(gConnection, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        return RecordFailure(rc & 0xff, sqlite3_errstr(rc & 0xff));
    }
    return 0;
}

long long slGetInsertID() {
    if (!gConnection) {
        FailNoDatabase();
        return 0;
    }
    return sqlite3_last_insert_rowid(gConnection);
}

std::string slDamage() {
    return gDamage;
}

std::string slGetError() {
    return gLastErrorText;
}

int slGetErrorNumber() {
    return gLastErrorNumber;
}

int slIsTableNameValid(const std::string& name) {
    if (!gConnection) {
        FailNoDatabase();
        return 0;
    }
    Statement statement;
    if (PrepareFirst("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                     statement) != SQLITE_OK) {
        return 0;
    }
    if (BindAll(statement.get(), {slBuildBindDat(name)}) != SQLITE_OK) {
        return 0;
    }
    int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) {
        return 1;
    }
    if (rc != SQLITE_DONE) {
        RecordEngineFailure(rc);
    }
    return 0;
}

int slBegin() {
    return slExe("BEGIN IMMEDIATE");
}

int slCommit() {
    return slExe("COMMIT");
}

int slRollback() {
    // The engine may have rolled the transaction back itself (a full disk, an
    // I/O error): there is nothing left to undo, and the failure that did it
    // stays the one reported.
    if (gConnection && sqlite3_get_autocommit(gConnection)) {
        return 0;
    }
    return slExe("ROLLBACK");
}
