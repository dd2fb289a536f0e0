// The window "IMPORT": the file to import, a browse button, the format check,
// a progress bar and the toolbar buttons Import and Help.
#pragma once

#include <string>

inline constexpr const char* kImportForm = "IMPORT";

namespace importid {
inline constexpr int kToolbar = 50;
inline constexpr int kImportButton = 51;
inline constexpr int kHelpButton = 52;
inline constexpr int kFile = 100;
inline constexpr int kBrowse = 105;
inline constexpr int kVerify = 110;
inline constexpr int kProgress = 115;
inline constexpr int kStatusBar = 125;
}  // namespace importid

// File menu "&Import" (with a catalogue open): opens the window.
void ImportCommand();

void CreateImportWindow(const std::string& parent);
void DesignImportWindow();
void ImportWindowEvents(int id, int msg, int& value, int& cancel);

// The text of the Help button's message.
std::string ImportHelpText();
