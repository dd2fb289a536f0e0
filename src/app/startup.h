// The program's start and end: finding the settings file and data folder,
// opening the catalogue, loading its settings row, creating the main window,
// and what happens when the main window closes.
#pragma once

#include <string>

// Called once by the toolkit before any form exists.
void StartUp();

// 0 when a catalogue is open and its settings row loaded (or the login was
// given up); -1 after a fatal message has been shown.
int InitSession();

// Copies the first row of result set 5 into the cached settings; ShowTips only
// when asked (start-up). Without a row the cached values stay.
void LoadSettingsRow(bool includeShowTips);

// The modal message that ends a failed start.
void ShowFatalMessage(const std::string& text);

// The cryptography facility is self-contained: setting up and releasing it
// only mark its lifetime.
void InitialiseCryptography();
void ReleaseCryptography();

// The main window's close: release, no silent saving, ask about unsaved changes.
void OnMainWindowClose();

// CurrentPassword from the loaded settings row's stored password.
void UsePasswordOfSettingsRow();

// The settings file remembers the open catalogue for the next start.
void RememberCurrentDatabase();
