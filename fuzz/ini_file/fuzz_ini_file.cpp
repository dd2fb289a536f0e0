// The input is the content of a settings file. Reading any key of it must run
// clean; what the reader promises is checked: a value is at most 511 bytes and
// holds no line end, and a key written into the file reads back as written
// while a key of another section keeps its value.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/ini_file.h"

namespace {
void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const std::string& SettingsFile() {
    static const std::string file =
        (std::filesystem::temp_directory_path() / ("fuzz_ini_" + std::to_string(getpid()) + ".ini"))
            .string();
    return file;
}

void WriteContent(std::string_view content) {
    std::ofstream out(SettingsFile(), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

void CheckValue(const std::string& value) {
    Require(value.size() <= 511);
    Require(value.find('\n') == std::string::npos);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    WriteContent(content);
    const std::string& file = SettingsFile();
    // The program's own names, and a name taken from the input's first bytes.
    const std::string taken(content.substr(0, content.find_first_of("\r\n=[];")).substr(0, 12));
    for (const char* section : {"LASTDB", "VERSIONCHECK"}) {
        for (const std::string& key : {std::string("DB"), taken}) {
            CheckValue(IniRead(file, section, key, "default"));
            (void)IniReadNumber(file, section, key, "0");
        }
    }
    const std::string other = IniRead(file, "LASTDB", "DB", "");
    if (IniWrite(file, "Settings", "Written", "a value")) {
        Require(IniRead(file, "Settings", "Written", "") == "a value");
        Require(IniRead(file, "LASTDB", "DB", "") == other);
    }
    return 0;
}
