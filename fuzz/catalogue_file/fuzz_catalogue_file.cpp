// The input is a file chosen as a catalogue. It goes the way Open Database
// takes: the open and table check, then the settings row and every licence row
// read as the list reads them. Nothing may crash, and a file refused leaves no
// connection open.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "db/catalogue_file.h"
#include "db/engine/sl.h"
#include "db/settings_row.h"

namespace {
void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const std::string& ChosenFile() {
    static const std::string file = (std::filesystem::temp_directory_path() /
                                     ("fuzz_catalogue_" + std::to_string(getpid()) + ".db3"))
                                        .string();
    return file;
}

void ReadEveryRow(const std::string& sql) {
    const int set = slGetUnusedSetNumber();
    if (slSel(sql, set) == 0) {
        while (slGetRow(set)) {
            (void)slFN("title", set);
            (void)slFN("RegKey", set);
        }
    }
    slCloseSet(set);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& file = ChosenFile();
    std::filesystem::remove(file + "-journal");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const CatalogueOpen opened = OpenCatalogueFile(file);
    if (opened != CatalogueOpen::Opened) {
        Require(slIsOpen() == 0);
        return 0;
    }
    slCloseSet(5);
    if (slSel("SELECT * FROM system WHERE id=1", 5) == 0) {
        LoadSettingsRow(false);
    }
    (void)slCheckWritable();
    ReadEveryRow("SELECT * FROM licenses ORDER BY title");
    (void)slDamage();
    slClose();
    return 0;
}
