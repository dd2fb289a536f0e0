#include "db/backup.h"

#include <filesystem>
#include <system_error>

#include "base/safe_file.h"
#include "db/engine/sl.h"
#include "db/engine/sl_backup.h"

namespace fs = std::filesystem;

namespace {

std::string SystemText(int number) {
    return std::generic_category().message(number);
}

void RemoveJournal(const std::string& temporary) {
    std::error_code ignored;
    fs::remove(temporary + "-journal", ignored);
}

}  // namespace

int WriteCatalogueBackup(const std::string& target, std::string& reason) {
    reason.clear();
    // A new private file under a name nobody can foresee; the engine fills it.
    SafeFileWriter writer(target);
    if (!writer.Open()) {
        reason = writer.Error();
        return -1;
    }
    const std::string temporary = writer.TemporaryPath();
    int systemError = 0;
    if (slBackupTo(temporary, systemError) != 0) {
        reason = systemError != 0 ? SystemText(systemError) : slGetError();
        RemoveJournal(temporary);
        return -1;
    }
    if (!writer.Commit()) {
        reason = writer.Error();
        return -1;
    }
    return 0;
}
