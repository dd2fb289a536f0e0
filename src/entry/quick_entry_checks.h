// The checks the Quick Entry boxes run when the cursor leaves them: the
// purchase date completed and shown as MM/DD/YYYY, the amount shown as money,
// and a title that is already in the catalogue refused.
#pragma once

#include <string>

void CheckQuickEntryDate();
void CheckQuickEntryAmount();
void CheckQuickEntryTitle();

// True when `title` is stored already, compared as the title column compares
// (without regard to the case of ASCII letters).
bool TitleIsStored(const std::string& title);

// While set (a save runs), leaving a box checks nothing.
void SuspendQuickEntryChecks(bool suspended);
