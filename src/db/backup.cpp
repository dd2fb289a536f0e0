#include "db/backup.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "db/engine/sl.h"
#include "db/engine/sl_backup.h"

namespace fs = std::filesystem;

namespace {

std::string SystemText(int number) {
    return std::generic_category().message(number);
}

// Creates a new empty file beside the target, under a name nothing else uses.
// Returns its name, or "" with the system's reason.
std::string CreateTemporaryFile(const std::string& target, std::string& reason) {
    for (int n = 0; n < 100; ++n) {
        const std::string name = target + ".part" + (n == 0 ? "" : std::to_string(n));
        // "x": fails when the name exists, so no file of the user's is reused.
        std::FILE* file = std::fopen(name.c_str(), "wbx");
        if (file) {
            std::fclose(file);
            return name;
        }
        if (errno != EEXIST) {
            reason = SystemText(errno);
            return "";
        }
    }
    reason = SystemText(EEXIST);
    return "";
}

void RemoveQuietly(const std::string& temporary) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    fs::remove(temporary + "-journal", ignored);
}

}  // namespace

int WriteCatalogueBackup(const std::string& target, std::string& reason) {
    reason.clear();
    const std::string temporary = CreateTemporaryFile(target, reason);
    if (temporary.empty()) {
        return -1;
    }
    int systemError = 0;
    if (slBackupTo(temporary, systemError) != 0) {
        reason = systemError != 0 ? SystemText(systemError) : slGetError();
        RemoveQuietly(temporary);
        return -1;
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        reason = error.message();
        RemoveQuietly(temporary);
        return -1;
    }
    return 0;
}
