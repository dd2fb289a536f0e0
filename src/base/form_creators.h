// Windows are opened by their form's name. A window of a lower floor (the main
// window) opens windows of the subsystems above it (About, Preferences, ...)
// through this table, which the shell fills with their creator routines.
#pragma once

#include <string>

using FormCreator = void (*)(const std::string& parent);

void SetFormCreator(const std::string& form, FormCreator creator);

// Runs the creator of the form; false when none was handed over.
bool CreateFormByName(const std::string& form, const std::string& parent);
