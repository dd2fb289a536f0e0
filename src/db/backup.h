// The backup copy of the open catalogue.
#pragma once

#include <string>

// Writes a consistent copy of the open catalogue, as of its last commit, to
// `target`: under a temporary name in the same folder first, renamed to
// `target` only when the copy is complete and passed an integrity check (a file
// already at `target` is then replaced). On failure no file is left under either
// name and `reason` holds the system's text for it (or the engine's, when the
// failure was not a file access). Returns 0 or -1.
int WriteCatalogueBackup(const std::string& target, std::string& reason);
