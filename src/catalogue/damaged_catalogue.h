// A catalogue that cannot be read to the end: a damaged page, a missing table.
// What was read is never shown as if it were all there is; the user is told
// which file is damaged and why, and no save is written into it.
#pragma once

#include <string>

// Tells the user that the open catalogue is damaged, with the engine's reason.
void ReportDamagedCatalogue(const std::string& reason);

// First step of a save after the read-only check. False while nothing showed the
// open catalogue damaged; true, after telling the user, when it did.
bool RefuseSaveToDamagedCatalogue();
