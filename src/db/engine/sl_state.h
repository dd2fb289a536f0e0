// Shared inner state of the engine layer: the one connection, the numbered result
// sets and the last failure. Only the engine's own sources include this file.
#pragma once

#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/engine/sl.h"

namespace sl_detail {

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

struct ResultSet {
    Statement statement;
    // The first row is fetched by the select itself so that its failure is
    // reported there; the first slGetRow then only hands it out.
    bool rowPending = false;
    bool onRow = false;
    bool finished = true;
    // The engine's error number when a fetch failed: the rows ended early.
    int failure = 0;
};

// nullptr while no database is open.
sqlite3* Connection();
std::map<int, ResultSet>& Sets();

// Remember a failure so that slGetError/slGetErrorNumber can report it later;
// both return the error number.
int RecordFailure(int code, const std::string& text);
// The connection's own message for a failure it just reported. A failure that
// shows the file damaged is also kept as the catalogue's damage (slDamage).
int RecordEngineFailure(int code);
int FailNoDatabase();

bool HasFlag(const std::string& flags, const char* flag);

// Gives the program's functions (slSetFunction) to a connection just opened.
void RegisterFunctions(sqlite3* db);

// Prepares the first statement of the text; a text without a statement gives a
// null statement and SQLITE_OK. On failure the error is recorded and returned.
int PrepareFirst(const std::string& text, Statement& statement);
// Whether the engine copies bound values, or reads them where they are: only
// for a statement that is run and reset while the values still exist.
enum class BoundValues { kCopied, kKeptByCaller };
// Binds the values to the "?" placeholders in order; records and returns a failure.
int BindAll(sqlite3_stmt* statement, const std::vector<SlBound>& values,
            BoundValues kept = BoundValues::kCopied);
// Steps a statement to its end, discarding rows; records and returns a failure.
int RunToEnd(sqlite3_stmt* statement);
// The value of a column of the current row as bytes; NULL gives "".
std::string ColumnBytes(sqlite3_stmt* statement, int column);
// The same bytes in the engine's own memory, until the statement moves on.
std::string_view ColumnView(sqlite3_stmt* statement, int column);
// Whether the open file keeps its text in UTF-8, so that a text value's bytes
// can be read as they are stored (without the copy the engine makes to end
// it with a zero byte).
bool TextStoredAsUtf8();

// Every connection overwrites deleted content with zeros, so a value that was
// replaced (a code enciphered under another key, a code now enciphered) does
// not stay readable in the file's free space or its journal.
int UseSecureDelete(sqlite3* db);

// Statements run many times with new bound values (a pass over every licence)
// are prepared once and kept, reset, until the connection closes.
sqlite3_stmt* CachedStatement(const std::string& text, int& rc);
void ForgetCachedStatements();

}  // namespace sl_detail
