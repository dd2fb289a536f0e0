// The workbook writer library, loaded when the first workbook is written.
#pragma once

#include <string>

// Why the library could not be loaded; "" when it is there (or not yet needed
// and loadable). Loads it when not tried yet.
std::string WorkbookLibraryProblem();
