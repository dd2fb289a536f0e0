// The catalogue a command-line verb works on: opened (or created as New
// Database creates one) and logged in with the password read from standard
// input, with every message the program would show written to standard error.
#pragma once

#include <iosfwd>
#include <string>

#include "cli/cli_verb.h"

inline constexpr const char* kCatalogueOption = "catalogue";
inline constexpr const char* kPasswordStdinOption = "password-stdin";

// Opens the catalogue of --catalogue for the verb; cliexit::kDone, or
// kFailed after telling why on standard error.
int OpenCliCatalogue(const CliArguments& arguments);
// Closes it again and releases what the open took.
void CloseCliCatalogue();

// The password as given on `in`: its first line without the line end.
std::string ReadPasswordLine(std::istream& in);

// Messages and questions of the program's code go to standard error; a
// question is answered No, so nothing goes on that would need a user.
void InstallConsoleDialogs();
