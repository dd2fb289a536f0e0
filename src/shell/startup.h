// The program's start: finding the settings file and data folder, opening the
// catalogue, loading its settings row and creating the main window.
#pragma once

#include <string>

// Called once by the toolkit before any form exists.
void StartUp();

// The whole run: the toolkit starts the program and runs until the main window
// closes. The exit status is 0, or 1 after a start that ended with a fatal
// message, so that scripts and desktop launchers can tell.
int RunProgram(int argc, char** argv);

// 0 when a catalogue is open and its settings row loaded (or the login was
// given up); -1 after a fatal message has been shown.
int InitSession();

// The modal message that ends a failed start.
void ShowFatalMessage(const std::string& text);
