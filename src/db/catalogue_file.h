// Opening a chosen file as a catalogue: the check every path that opens an
// existing catalogue makes (the File menu, the last catalogue at start).
#pragma once

#include <string>

enum class CatalogueOpen { Opened, CannotOpen, NotACatalogue };

// Opens the file (it must exist) and checks that it holds the catalogue's five
// tables. Opened leaves it open; NotACatalogue closes it again; CannotOpen
// leaves nothing open and the engine's error says why.
CatalogueOpen OpenCatalogueFile(const std::string& path);

// The five tables every catalogue has; 0 when all exist, else the number (1-5)
// of the first one missing.
int MissingCatalogueTable();
