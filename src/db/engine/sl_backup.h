// A consistent copy of the open database in another file.
#pragma once

#include <string>

// Copies the open database, as of its last commit, into the file `target`
// (created when missing; what it held is replaced) through the engine's online
// backup. The copy is read through a connection of its own, so a transaction
// pending on the open connection neither stops the copy nor enters it. The copy
// is then checked with "PRAGMA integrity_check".
//
// Returns 0, or the engine's error number with slGetError() telling why; then
// systemError holds the operating system's error number behind the failure
// (0 when the failure did not come from a file access).
int slBackupTo(const std::string& target, int& systemError);

// Checks a database file on a connection of its own, read-only, leaving the
// open database alone: 0 when "PRAGMA integrity_check" says "ok", else the
// engine's error number with slGetError() telling the first problem.
int slCheckFile(const std::string& file);
