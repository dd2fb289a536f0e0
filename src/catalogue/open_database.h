// Switching the main window to another catalogue, or to a new one.
#pragma once

// 0 when a catalogue is open; otherwise tells the user and returns -1.
int RequireOpenDatabase();

// File menu: open an existing catalogue / create a new one.
void OpenDatabaseCommand();
void NewDatabaseCommand();
