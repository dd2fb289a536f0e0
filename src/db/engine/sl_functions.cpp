// Functions of the program that SQL statements can call by name. They are kept
// here and given to every connection when it opens, so a statement can use them
// whichever catalogue is open.
#include <array>
#include <map>
#include <memory>
#include <string>

#include "db/engine/sl.h"
#include "db/engine/sl_state.h"

namespace sl_detail {
namespace {

// By name; each function stays at its address for the connection to call.
std::map<std::string, std::unique_ptr<SlTextFunction>>& Functions() {
    static std::map<std::string, std::unique_ptr<SlTextFunction>> functions;
    return functions;
}

constexpr int kMostArguments = 8;

// NULL is passed as an empty value.
void CallTextFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc < 1 || argc > kMostArguments) {
        sqlite3_result_error(context, "wrong number of arguments", -1);
        return;
    }
    std::array<std::string_view, kMostArguments> values;
    for (int i = 0; i < argc; ++i) {
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(argv[i]));
        const int size = sqlite3_value_bytes(argv[i]);
        values[size_t(i)] = bytes ? std::string_view(bytes, size_t(size)) : std::string_view();
    }
    const auto& function = *static_cast<SlTextFunction*>(sqlite3_user_data(context));
    const std::string& result = function(std::span(values.data(), size_t(argc)));
    sqlite3_result_text(context, result.data(), int(result.size()), SQLITE_TRANSIENT);
}

int Register(sqlite3* db, const std::string& name, SlTextFunction* function) {
    // Direct only: never run from a trigger or view that a catalogue file brings.
    return sqlite3_create_function_v2(db, name.c_str(), -1, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                      function, CallTextFunction, nullptr, nullptr, nullptr);
}

}  // namespace

void RegisterFunctions(sqlite3* db) {
    for (auto& [name, function] : Functions()) {
        Register(db, name, function.get());
    }
}

}  // namespace sl_detail

using namespace sl_detail;

int slSetFunction(const std::string& name, SlTextFunction function) {
    auto& slot = Functions()[name];
    if (slot) {
        // Already known to the connection: only what it calls changes.
        *slot = std::move(function);
        return 0;
    }
    slot = std::make_unique<SlTextFunction>(std::move(function));
    if (Connection() == nullptr) {
        return 0;
    }
    const int rc = Register(Connection(), name, slot.get());
    return rc == SQLITE_OK ? 0 : RecordEngineFailure(rc);
}
