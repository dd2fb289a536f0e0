// Loaders of the three code tables (key-code types, payment types, categories),
// always sorted by description.
#pragma once

#include <string>
#include <vector>

// Each fills `names` from index 1 (index 0 is unused) with the descriptions, in
// order, and returns how many it loaded; entries above that count from an earlier,
// longer load are left as they were. A failed select is reported and loads none.
int LoadKeyCodeTypeNames(std::vector<std::string>& names);
int LoadPaymentTypeNames(std::vector<std::string>& names);
int LoadCategoryNames(std::vector<std::string>& names);
