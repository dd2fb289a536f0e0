// Routes the toolkit's two entry points to each form's own design and event
// routines, by exact form name.
#pragma once

#include <string>
#include <vector>

void FormDesign(const std::string& form);
void FormEvents(const std::string& form, int id, int msg, int& value, int& cancel);

// Every form of the program, by name.
std::vector<std::string> FormNames();
// Opens the form as the program opens it (its caption, size and place), on
// top of `parent`; false for a name that is not a form of the program.
bool CreateForm(const std::string& form, const std::string& parent);

// Hands the creators of the windows that the main window opens by name to
// the table it opens them through.
void InstallFormCreators();

// Sees every event before its form does; a non-zero answer ends the dispatch.
int EventPreFilter(const std::string& form, int id, int msg, int& value, int& cancel);

// Hands the main window the menu commands that windows above it carry out.
void InstallMainMenuHandlers();
