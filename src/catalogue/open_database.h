// Switching the main window to another catalogue, or to a new one.
#pragma once

#include <string>

// 0 when a catalogue is open; otherwise tells the user and returns -1.
int RequireOpenDatabase();

// File menu: open an existing catalogue / create a new one.
void OpenDatabaseCommand();
void NewDatabaseCommand();

// A login given up ends the program: after the third wrong password the user
// is told why before it does.
void TellWhyLoginEndsProgram();

// Opens the catalogue file again as the File menu's Open does once a file is
// chosen (its settings row, its login, the pages shown afresh); used after the
// file was replaced underneath, as a restore does.
void ReopenCatalogue(const std::string& path);
