// Turning the detail and notes pages back into one row of `licenses`, and the
// tracking of unsaved changes.
#pragma once

#include <string>

// Before the shown record is replaced or the program ends: saves (AutoSave) or
// asks whether to save the pending changes. Returns -1 when a save was wanted but
// did not store the record: the changes are then still pending (slot 1 = 1).
int GuardUnsavedChanges();

// Saves the pages as the row `id` (> 0 update, otherwise insert; after an insert
// `id` holds the new SWID). Returns 0 when the row was written, -1 otherwise.
int SaveLicenceRecord(long long& id);
