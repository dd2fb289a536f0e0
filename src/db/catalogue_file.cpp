/*
 * Opens a file through the engine and keeps it open as a catalogue only when all five expected
 * tables exist, closing it again otherwise.
 */
#include "db/catalogue_file.h"

#include "db/engine/sl.h"

int MissingCatalogueTable() {
    const char* tables[] = {"Categories", "KeyCodeTypes", "PayCodeTypes", "Licenses", "system"};
    for (int i = 0; i < 5; ++i) {
        if (!slIsTableNameValid(tables[i])) {
            return i + 1;
        }
    }
    return 0;
}

CatalogueOpen OpenCatalogueFile(const std::string& path) {
    if (slOpen(path, "E") != 0) {
        return CatalogueOpen::CannotOpen;
    }
    if (MissingCatalogueTable() != 0) {
        slClose();
        return CatalogueOpen::NotACatalogue;
    }
    return CatalogueOpen::Opened;
}
