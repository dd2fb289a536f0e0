// The program's start: finding the settings file and data folder, opening the
// catalogue, loading its settings row and creating the main window.
#pragma once

#include <string>

// Called once by the toolkit before any form exists.
void StartUp();

// 0 when a catalogue is open and its settings row loaded (or the login was
// given up); -1 after a fatal message has been shown.
int InitSession();

// The modal message that ends a failed start.
void ShowFatalMessage(const std::string& text);
