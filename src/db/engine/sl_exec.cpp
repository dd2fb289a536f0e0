// Statements that change data: plain and with bound values, and the helpers every
// engine call uses to prepare, bind, run and read a statement.
#include <functional>
#include <string>
#include <vector>

#include "db/engine/sl.h"
#include "db/engine/sl_state.h"

namespace sl_detail {

int PrepareFirst(const std::string& text, Statement& statement) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(Connection(), text.c_str(), static_cast<int>(text.size()), &raw,
                                nullptr);
    statement.reset(raw);
    if (rc != SQLITE_OK) {
        return RecordEngineFailure(rc);
    }
    return SQLITE_OK;
}

int BindAll(sqlite3_stmt* statement, const std::vector<SlBound>& values, BoundValues kept) {
    const sqlite3_destructor_type lifetime =
        kept == BoundValues::kKeptByCaller ? SQLITE_STATIC : SQLITE_TRANSIENT;
    int index = 1;
    for (const SlBound& bound : values) {
        const int size = static_cast<int>(bound.value.size());
        int rc;
        if (bound.isNull) {
            rc = sqlite3_bind_null(statement, index);
        } else if (bound.isText) {
            rc = sqlite3_bind_text(statement, index, bound.value.data(), size, lifetime);
        } else {
            rc = sqlite3_bind_blob(statement, index, bound.value.data(), size, lifetime);
        }
        if (rc != SQLITE_OK) {
            return RecordEngineFailure(rc);
        }
        ++index;
    }
    return SQLITE_OK;
}

namespace {
std::function<int(const std::string&)>& StatementFault() {
    static std::function<int(const std::string&)> fault;
    return fault;
}

int InjectedFault(sqlite3_stmt* statement) {
    if (!StatementFault()) {
        return SQLITE_OK;
    }
    const char* text = sqlite3_sql(statement);
    const int rc = StatementFault()(text ? text : "");
    return rc == SQLITE_OK ? SQLITE_OK : RecordFailure(rc, sqlite3_errstr(rc));
}
}  // namespace

int RunToEnd(sqlite3_stmt* statement) {
    int rc = InjectedFault(statement);
    if (rc != SQLITE_OK) {
        return rc;
    }
    do {
        rc = sqlite3_step(statement);
    } while (rc == SQLITE_ROW);
    if (rc != SQLITE_DONE) {
        return RecordEngineFailure(rc);
    }
    return SQLITE_OK;
}

std::string_view ColumnView(sqlite3_stmt* statement, int column) {
    // The type must be read before any conversion; numbers come back in
    // SQLite's own text form.
    const int type = sqlite3_column_type(statement, column);
    const void* data = nullptr;
    if (type == SQLITE_NULL) {
        return {};
    }
    if (type == SQLITE_BLOB) {
        data = sqlite3_column_blob(statement, column);
    } else {
        data = sqlite3_column_text(statement, column);
    }
    const int size = sqlite3_column_bytes(statement, column);
    if (!data || size <= 0) {
        return {};
    }
    return std::string_view(static_cast<const char*>(data), static_cast<size_t>(size));
}

std::string ColumnBytes(sqlite3_stmt* statement, int column) {
    return std::string(ColumnView(statement, column));
}

}  // namespace sl_detail

using namespace sl_detail;

int slExe(const std::string& statement, const std::string& /*flags*/) {
    if (!Connection()) {
        return FailNoDatabase();
    }
    const char* next = statement.c_str();
    const char* const end = next + statement.size();
    while (next < end) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(Connection(), next, static_cast<int>(end - next), &raw, &tail);
        Statement current(raw);
        if (rc != SQLITE_OK) {
            return RecordEngineFailure(rc);
        }
        if (current) {
            rc = RunToEnd(current.get());
            if (rc != SQLITE_OK) {
                return rc;
            }
        }
        if (!tail || tail <= next) {
            break;  // nothing more could be read (a zero byte in the text)
        }
        next = tail;
    }
    return 0;
}

int slExeBind(const std::string& statement, const std::vector<SlBound>& values,
              const std::string& /*flags*/) {
    if (!Connection()) {
        return FailNoDatabase();
    }
    int rc = SQLITE_OK;
    sqlite3_stmt* prepared = CachedStatement(statement, rc);
    if (rc != SQLITE_OK) {
        return rc;
    }
    if (!prepared) {
        return RecordFailure(SQLITE_MISUSE, "not an SQL statement");
    }
    // The values outlive the run: the statement is reset and its bindings
    // cleared below, before they go.
    rc = BindAll(prepared, values, BoundValues::kKeptByCaller);
    if (rc == SQLITE_OK) {
        rc = RunToEnd(prepared);
    }
    // Kept for the next call: no lock held, no value kept (placeholders without
    // a value are NULL, as in a new statement).
    sqlite3_reset(prepared);
    sqlite3_clear_bindings(prepared);
    return rc;
}

SlBound slBuildBindDat(const std::string& value, const std::string& flags) {
    SlBound bound;
    bound.value = value;
    bound.isText = HasFlag(flags, "T");
    return bound;
}

void slSetStatementFault(std::function<int(const std::string&)> fault) {
    StatementFault() = std::move(fault);
}

SlBound slBindNull() {
    SlBound bound;
    bound.isNull = true;
    return bound;
}
