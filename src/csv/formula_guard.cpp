/*
 * Adds and removes a leading apostrophe so that spreadsheet formula starts are shown as text and
 * the original value can be restored. Leading apostrophes are skipped when deciding.
 */
#include "csv/formula_guard.h"

namespace {
constexpr char kGuard = '\'';

bool IsFormulaStart(char c) {
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}
}  // namespace

bool NeedsFormulaGuard(std::string_view value) {
    const std::size_t first = value.find_first_not_of(kGuard);
    return first != std::string_view::npos && IsFormulaStart(value[first]);
}

std::string GuardFormula(std::string_view value) {
    return NeedsFormulaGuard(value) ? kGuard + std::string(value) : std::string(value);
}

std::string UnguardFormula(std::string_view value) {
    // Example: "''=x" loses one apostrophe and gives "'=x", while "'abc" stays as it is.
    if (!value.empty() && value.front() == kGuard && NeedsFormulaGuard(value.substr(1))) {
        value.remove_prefix(1);
    }
    return std::string(value);
}
