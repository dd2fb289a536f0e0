// A catalogue that cannot be written (a read-only file or folder, or a file that
// another program holds locked past a few seconds: "in use", not read-only) is
// still opened for reading: the user is told
// once, the status bar's database part says so, and a save is refused before
// anything is changed.
#pragma once

// After a catalogue has been opened: finds out whether it can be written, names
// it in the status bar's database part and, when it cannot be written, tells
// the user.
void CheckOpenedCatalogue();

// First step of a save. False when the catalogue can be written; a catalogue
// found read-only before is tried again, since a lock may have gone. True,
// after telling the user, when the save cannot be made.
bool RefuseSaveToReadOnlyCatalogue();

// The last engine call failed on a lock another program held past the busy
// time-out: the catalogue is in use, not read-only.
bool CatalogueWasBusy();
// Tells the user that another program holds the catalogue, so nothing was
// saved; the typed values stay on the page.
void TellCatalogueInUse();
