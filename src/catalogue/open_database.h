// Switching the main window to another catalogue, or to a new one.
#pragma once

// 0 when a catalogue is open; otherwise tells the user and returns -1.
int RequireOpenDatabase();

// File menu: open an existing catalogue / create a new one.
void OpenDatabaseCommand();
void NewDatabaseCommand();

// The five tables every catalogue has; 0 when all exist, else the number (1-5)
// of the first one missing.
int MissingCatalogueTable();
