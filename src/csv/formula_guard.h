// A field that begins with =, +, -, @, a tab or a CR opens as a live formula
// in a spreadsheet. The export puts an apostrophe before such a field, and
// before one whose apostrophes are followed by such a character, so that
// taking one apostrophe off again gives every value back exactly.
#pragma once

#include <string>
#include <string_view>

// True when the value needs the guard on the way out.
bool NeedsFormulaGuard(std::string_view value);
std::string GuardFormula(std::string_view value);
// A guarded value without its guard; any other value as it is.
std::string UnguardFormula(std::string_view value);
