// One program per user: `korvane FILE` while the program runs opens FILE in the
// running window; a second start without a file brings that window forward.
#pragma once

#include <string>

// The catalogue named on the command line (its first word that is not an
// option), as an absolute path; empty when none.
std::string CatalogueOnCommandLine();

// True when a running program took this start's request (open `file`, or
// come forward when it is empty): this start then ends without a window.
bool HandedToRunningProgram(const std::string& file);

// From now on the requests of later starts reach this program.
void ListenForLaterStarts();
void StopListeningForLaterStarts();
