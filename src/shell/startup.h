// The program's start: finding the settings file and data folder, opening the
// catalogue, loading its settings row and creating the main window.
#pragma once

#include <string>

// Called once by the toolkit before any form exists: StartUpOn the catalogue
// named on the command line.
void StartUp();
// The start with `catalogue` (empty: the last one used) opened instead of the
// last one; when a program is already running, it is asked to open it (or to
// come forward) and this start ends without a window.
void StartUpOn(const std::string& catalogue);

// The whole run: the toolkit starts the program and runs until the main window
// closes. The exit status is 0, or 1 after a start that ended with a fatal
// message, so that scripts and desktop launchers can tell.
int RunProgram(int argc, char** argv);

// 0 when a catalogue is open and its settings row loaded (or the login was
// given up); -1 after a fatal message has been shown.
int InitSession();

// The modal message that ends a failed start.
void ShowFatalMessage(const std::string& text);
