// Turning the detail and notes pages back into one row of `licenses`, and the
// tracking of unsaved changes.
#pragma once

#include <string>

// What the unsaved-changes guard stands before.
enum class GuardFor { RecordChange, Close };

// Before the shown record is replaced, another catalogue opened or the program
// ended: saves (AutoSave) or asks whether to save the pending changes. Returns
// 0 when the caller may go on (saved or dropped), -1 when the user stays with
// the changes on the page (Escape, or a save that did not store the record and
// was not given up). A failed save on Close asks whether to close anyway.
int GuardUnsavedChanges(GuardFor purpose = GuardFor::RecordChange);

// Saves the pages as the row `id` (> 0 update, otherwise insert; after an insert
// `id` holds the new SWID). Returns 0 when the row was written, -1 otherwise.
int SaveLicenceRecord(long long& id);
