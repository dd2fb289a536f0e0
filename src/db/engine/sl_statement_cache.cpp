// Prepared statements kept for statements with bound values: a pass that writes
// one row after another prepares its statement once instead of once per row.
#include <string>
#include <unordered_map>

#include "db/engine/sl_state.h"

namespace sl_detail {
namespace {

// Programs use a handful of such statements; beyond that the cache starts over
// rather than growing with statements used once.
constexpr std::size_t kMostStatements = 32;

std::unordered_map<std::string, Statement>& Cache() {
    static std::unordered_map<std::string, Statement> cache;
    return cache;
}

}  // namespace

sqlite3_stmt* CachedStatement(const std::string& text, int& rc) {
    rc = SQLITE_OK;
    auto& cache = Cache();
    const auto found = cache.find(text);
    if (found != cache.end()) {
        return found->second.get();
    }
    Statement prepared;
    rc = PrepareFirst(text, prepared);
    if (rc != SQLITE_OK || !prepared) {
        return nullptr;
    }
    if (cache.size() >= kMostStatements) {
        cache.clear();
    }
    return cache.emplace(text, std::move(prepared)).first->second.get();
}

void ForgetCachedStatements() {
    Cache().clear();
}

}  // namespace sl_detail
