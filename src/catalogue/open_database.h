// Switching the main window to another catalogue, or to a new one.
#pragma once

// 0 when a catalogue is open; otherwise tells the user and returns -1.
int RequireOpenDatabase();

// File menu: open an existing catalogue / create a new one.
void OpenDatabaseCommand();
void NewDatabaseCommand();

// A login given up ends the program: after the third wrong password the user
// is told why before it does.
void TellWhyLoginEndsProgram();
