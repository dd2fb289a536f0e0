// Routes the toolkit's two entry points to each form's own design and event
// routines, by exact form name.
#pragma once

#include <string>

void FormDesign(const std::string& form);
void FormEvents(const std::string& form, int id, int msg, int& value, int& cancel);

// Hands the creators of the windows that the main window opens by name to
// the table it opens them through.
void InstallFormCreators();

// Sees every event before its form does; a non-zero answer ends the dispatch.
int EventPreFilter(const std::string& form, int id, int msg, int& value, int& cancel);

// Hands the main window the menu commands that windows above it carry out.
void InstallMainMenuHandlers();
