// Numbered result sets: select, fetch rows, read columns by name, and the selects
// that return their rows at once (slSelAry, slSelStr).
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "db/engine/sl.h"
#include "db/engine/sl_state.h"
#include "util/text.h"

using namespace sl_detail;

namespace {

constexpr int kLastFixedSet = 5;

// The column names of each set's statement, read from SQLite once per select:
// asking SQLite on every slFN takes the connection's lock once per column
// passed, which dominates reading a long list.
struct ColumnNames {
    const sqlite3_stmt* statement = nullptr;
    std::vector<std::string> names;
    // Whether no earlier column has the same name: a name stands for its first.
    std::vector<bool> first;
    // The column after the last one found: a loop over rows reads the same
    // columns in the same order, so each is found at its first comparison.
    std::size_t next = 0;
};

std::map<int, ColumnNames>& NameCache() {
    static std::map<int, ColumnNames> cache;
    return cache;
}

ColumnNames& NamesOf(int set, sqlite3_stmt* statement) {
    ColumnNames& entry = NameCache()[set];
    if (entry.statement != statement) {
        entry.statement = statement;
        entry.names.clear();
        entry.first.clear();
        entry.next = 0;
        const int count = sqlite3_column_count(statement);
        for (int i = 0; i < count; ++i) {
            const char* name = sqlite3_column_name(statement, i);
            entry.names.emplace_back(name ? name : "");
            bool first = true;
            for (int j = 0; j < i && first; ++j) {
                first = !EqualsIgnoreCase(entry.names[size_t(i)], entry.names[size_t(j)]);
            }
            entry.first.push_back(first);
        }
    }
    return entry;
}

int ColumnIndex(int set, sqlite3_stmt* statement, const std::string& name) {
    ColumnNames& entry = NamesOf(set, statement);
    const std::size_t count = entry.names.size();
    std::size_t found = count;
    if (entry.next < count && entry.first[entry.next] &&
        EqualsIgnoreCase(name, entry.names[entry.next])) {
        found = entry.next;
    } else {
        for (std::size_t i = 0; i < count && found == count; ++i) {
            if (EqualsIgnoreCase(name, entry.names[i])) {
                found = i;
            }
        }
    }
    if (found == count) {
        return -1;
    }
    entry.next = found + 1;
    return static_cast<int>(found);
}

std::string JoinColumns(sqlite3_stmt* statement, char separator, bool names) {
    std::string joined;
    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            joined += separator;
        }
        if (names) {
            const char* name = sqlite3_column_name(statement, i);
            joined += name ? name : "";
        } else {
            joined += ColumnBytes(statement, i);
        }
    }
    return joined;
}

// Prepares and binds the first statement of the text; records and returns a failure.
int PrepareQuery(const std::string& text, const std::vector<SlBound>& values,
                 Statement& statement) {
    int rc = PrepareFirst(text, statement);
    if (rc != SQLITE_OK) {
        return rc;
    }
    if (!statement) {
        return RecordFailure(SQLITE_MISUSE, "not an SQL statement");
    }
    return BindAll(statement.get(), values);
}

// Any select into a set replaces what the set held, with or without "C": the
// callers select into the fixed sets again without closing them first. A failed
// select leaves the set empty but keeps its number taken.
int SelectIntoSet(const std::string& text, int set, const std::vector<SlBound>& values) {
    if (!Connection()) {
        return FailNoDatabase();
    }
    if (set <= 0) {
        return RecordFailure(SQLITE_MISUSE, "invalid result set number");
    }
    ResultSet& entry = Sets()[set];
    entry = ResultSet{};
    NameCache().erase(set);
    Statement statement;
    int rc = PrepareQuery(text, values, statement);
    if (rc != SQLITE_OK) {
        return rc;
    }
    // The first fetch happens here, so that a select failing while it runs
    // (a locked file, say) is reported by its own call.
    rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        return RecordEngineFailure(rc);
    }
    entry.rowPending = (rc == SQLITE_ROW);
    entry.finished = (rc == SQLITE_DONE);
    if (entry.finished) {
        sqlite3_reset(statement.get());
    }
    entry.statement = std::move(statement);
    return 0;
}

ResultSet* OpenSet(int set) {
    auto found = Sets().find(set);
    if (found == Sets().end() || !found->second.statement) {
        return nullptr;
    }
    return &found->second;
}

}  // namespace

int slSel(const std::string& statement, int set, const std::string& /*flags*/) {
    return SelectIntoSet(statement, set, {});
}

int slSelBind(const std::string& statement, int set, const std::vector<SlBound>& values,
              const std::string& /*flags*/) {
    return SelectIntoSet(statement, set, values);
}

int slGetRow(int set) {
    if (!Connection()) {
        FailNoDatabase();
        return 0;
    }
    ResultSet* entry = OpenSet(set);
    if (!entry) {
        return 0;
    }
    if (entry->rowPending) {
        entry->rowPending = false;
        entry->onRow = true;
        return 1;
    }
    entry->onRow = false;
    if (entry->finished) {
        return 0;  // stepping again would start the statement over
    }
    const int rc = sqlite3_step(entry->statement.get());
    if (rc == SQLITE_ROW) {
        entry->onRow = true;
        return 1;
    }
    entry->finished = true;
    if (rc != SQLITE_DONE) {
        entry->failure = RecordEngineFailure(rc);
    }
    // A statement holds its read lock until it is reset, also after its last row.
    sqlite3_reset(entry->statement.get());
    return 0;
}

int slSetFailure(int set) {
    const auto found = Sets().find(set);
    return found == Sets().end() ? 0 : found->second.failure;
}

std::string slFN(const std::string& column, int set) {
    if (!Connection()) {
        FailNoDatabase();
        return {};
    }
    ResultSet* entry = OpenSet(set);
    if (!entry || !entry->onRow) {
        return {};
    }
    const int index = ColumnIndex(set, entry->statement.get(), column);
    if (index < 0) {
        return {};
    }
    return ColumnBytes(entry->statement.get(), index);
}

std::string_view slFNView(const std::string& column, int set) {
    ResultSet* entry = Connection() ? OpenSet(set) : nullptr;
    if (!entry || !entry->onRow) {
        return {};
    }
    const int index = ColumnIndex(set, entry->statement.get(), column);
    return index < 0 ? std::string_view() : ColumnView(entry->statement.get(), index);
}

namespace {
sqlite3_stmt* RowStatement(int column, int set) {
    ResultSet* entry = Connection() ? OpenSet(set) : nullptr;
    if (!entry || !entry->onRow || column < 0 ||
        column >= sqlite3_column_count(entry->statement.get())) {
        return nullptr;
    }
    return entry->statement.get();
}
}  // namespace

SlType slFNTypeAt(int column, int set) {
    sqlite3_stmt* statement = RowStatement(column, set);
    switch (statement ? sqlite3_column_type(statement, column) : SQLITE_NULL) {
        case SQLITE_INTEGER:
            return SlType::kInteger;
        case SQLITE_FLOAT:
            return SlType::kReal;
        case SQLITE_TEXT:
            return SlType::kText;
        case SQLITE_BLOB:
            return SlType::kBlob;
        default:
            return SlType::kNull;
    }
}

std::string_view slFNViewAt(int column, int set) {
    sqlite3_stmt* statement = RowStatement(column, set);
    if (!statement) {
        return {};
    }
    if (sqlite3_column_type(statement, column) == SQLITE_TEXT && TextStoredAsUtf8()) {
        // The stored bytes themselves: a text read as text is first copied to
        // add a zero byte at its end.
        const void* data = sqlite3_column_blob(statement, column);
        const int size = sqlite3_column_bytes(statement, column);
        return data && size > 0 ? std::string_view(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size))
                                : std::string_view();
    }
    return ColumnView(statement, column);
}

void slCloseSet(int set) {
    Sets().erase(set);
    NameCache().erase(set);
}

int slGetUnusedSetNumber() {
    int set = kLastFixedSet + 1;
    while (Sets().count(set) != 0) {
        ++set;
    }
    Sets()[set];  // taken until slCloseSet, even before anything is selected into it
    return set;
}

int slSelAry(const std::string& statement, std::vector<std::string>& rows,
             const std::string& flags) {
    rows.clear();
    if (!Connection()) {
        return FailNoDatabase();
    }
    Statement prepared;
    int rc = PrepareQuery(statement, {}, prepared);
    if (rc != SQLITE_OK) {
        return rc;
    }
    const char separator = HasFlag(flags, "Q13") ? '\r' : '|';
    std::vector<std::string> result{JoinColumns(prepared.get(), separator, true)};
    while ((rc = sqlite3_step(prepared.get())) == SQLITE_ROW) {
        result.push_back(JoinColumns(prepared.get(), separator, false));
    }
    if (rc != SQLITE_DONE) {
        return RecordEngineFailure(rc);
    }
    rows = std::move(result);
    return 0;
}

std::string slSelStr(const std::string& statement) {
    if (!Connection()) {
        FailNoDatabase();
        return {};
    }
    Statement prepared;
    if (PrepareQuery(statement, {}, prepared) != SQLITE_OK) {
        return {};
    }
    const int rc = sqlite3_step(prepared.get());
    if (rc == SQLITE_ROW && sqlite3_column_count(prepared.get()) > 0) {
        return ColumnBytes(prepared.get(), 0);
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        RecordEngineFailure(rc);
    }
    return {};
}
