// The online backup of the open database into a file, checked afterwards.
#include "db/engine/sl_backup.h"

#include <string>

#include "db/engine/sl_state.h"

using namespace sl_detail;

namespace {

// How long the copy waits for a lock another connection holds on the file.
constexpr int kBusyTimeoutMs = 3000;

// SQLite reads a name that starts with "file:" as a URI; a relative file of that
// name is meant as a plain file.
std::string PlainFile(const std::string& file) {
    return file.rfind("file:", 0) == 0 ? "./" + file : file;
}

struct Connections {
    sqlite3* source = nullptr;
    sqlite3* copy = nullptr;
    ~Connections() {
        sqlite3_close(source);
        sqlite3_close(copy);
    }
};

// Records the failure of a connection and its system error number.
int Fail(sqlite3* db, int code, int& systemError) {
    systemError = db ? sqlite3_system_errno(db) : 0;
    return RecordFailure(code & 0xff, db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

int Open(const std::string& file, int mode, sqlite3*& db, int& systemError) {
    const int rc =
        sqlite3_open_v2(PlainFile(file).c_str(), &db, mode | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        return Fail(db, rc, systemError);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    const int secure = UseSecureDelete(db);
    if (secure != SQLITE_OK) {
        return Fail(db, secure, systemError);
    }
    return 0;
}

// "ok", or the first problem the check names.
int CheckIntegrity(sqlite3* db, int& systemError) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        return Fail(db, rc, systemError);
    }
    rc = sqlite3_step(statement);
    std::string verdict;
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        verdict = text ? text : "";
    }
    if (rc != SQLITE_ROW) {
        const int failed = Fail(db, rc, systemError);
        sqlite3_finalize(statement);
        return failed;
    }
    sqlite3_finalize(statement);
    if (verdict != "ok") {
        return RecordFailure(SQLITE_CORRUPT, "the copy failed its integrity check: " + verdict);
    }
    return 0;
}

}  // namespace

int slBackupTo(const std::string& target, int& systemError) {
    systemError = 0;
    sqlite3* open = Connection();
    if (!open) {
        return FailNoDatabase();
    }
    const char* sourceFile = sqlite3_db_filename(open, "main");
    Connections c;
    sqlite3* source = open;
    if (sourceFile && *sourceFile) {
        // The file as last committed, not as the open connection may hold it.
        if (int rc = Open(sourceFile, SQLITE_OPEN_READONLY, c.source, systemError); rc != 0) {
            return rc;
        }
        source = c.source;
    }
    if (int rc = Open(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, c.copy, systemError);
        rc != 0) {
        return rc;
    }
    sqlite3_backup* backup = sqlite3_backup_init(c.copy, "main", source, "main");
    if (!backup) {
        return Fail(c.copy, sqlite3_errcode(c.copy), systemError);
    }
    // One step copies every page under one read lock: a consistent copy.
    int rc = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (finished != SQLITE_OK) {
        // An error of the copy's side (a full disk, a file that cannot be
        // written) is reported by finishing the backup, on the copy's connection.
        return Fail(c.copy, finished, systemError);
    }
    if (rc != SQLITE_DONE) {
        // The source side: a locked or unreadable file.
        systemError = sqlite3_system_errno(source);
        return RecordFailure(rc & 0xff, sqlite3_errstr(rc));
    }
    return CheckIntegrity(c.copy, systemError);
}

int slCheckFile(const std::string& file) {
    Connections c;
    int systemError = 0;
    if (int rc = Open(file, SQLITE_OPEN_READONLY, c.source, systemError); rc != 0) {
        return rc;
    }
    return CheckIntegrity(c.source, systemError);
}
