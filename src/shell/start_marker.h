// A start that died on a catalogue's content must not die the same way on the
// next start: the catalogue a start opens is written down beside the settings
// file, and the note is removed once the main window is up. A note still there
// at the next start names the catalogue that made it die.
#pragma once

#include <string>

// The note's file, beside the settings file.
std::string StartMarkerFile(const std::string& settingsFile);

// The catalogue the last start was opening when it died; "" when it did not die.
std::string CatalogueOfDiedStart(const std::string& settingsFile);

// Notes that this catalogue is being opened.
void MarkStartOn(const std::string& settingsFile, const std::string& catalogue);

// The start is over (the window is up, or it ended with a message).
void ClearStartMarker(const std::string& settingsFile);
