// The import itself: one row of `licenses` per line of the file named in the
// import window, inside transactions, with the progress bar moving.
#pragma once

#include <string>
#include <vector>

// -1 when the window is to stay open, 0 when it is to close.
int RunImport();

// True while RunImport works: the program's other windows wait.
bool ImportRunning();

// True for an event of the main window while the import runs: it is not
// handled, and a close is refused (`cancel` set).
bool HeldDuringImport(const std::string& form, int msg, int& cancel);
