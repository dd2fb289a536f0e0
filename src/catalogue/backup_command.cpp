#include "catalogue/backup_command.h"

#include <filesystem>
#include <system_error>

#include "base/app_context.h"
#include "base/platform_paths.h"
#include "catalogue/main_window.h"
#include "catalogue/open_database.h"
#include "db/backup.h"
#include "db/engine/sl.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
constexpr int kLastCounter = 1000;

// The folder the dialog starts in: the settings row's backup folder when it has
// one that exists (no catalogue made so far has that column), else the data folder.
std::string StartingFolder() {
    std::string folder;
    const int set = slGetUnusedSetNumber();
    if (slSel("SELECT * FROM system WHERE id ='1'", set, "E") == 0 && slGetRow(set)) {
        folder = slFN("backupFolder", set);
    }
    slCloseSet(set);
    return FolderExists(folder) ? folder : App().dataFolder;
}

// Anything at all under the name, a folder or a dangling link included.
bool NameTaken(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

void ShowState(const std::string& text) {
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, text);
}
}  // namespace

std::string BackupTargetName(const std::string& folder, const std::string& database,
                             const std::string& ymd,
                             const std::function<bool(const std::string&)>& taken) {
    std::string stem = FileNameOf(database);
    const auto dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        stem.erase(dot);
    }
    std::string base = folder;
    if (!base.empty() && base.back() != '/' && base.back() != '\\') {
        base += '/';
    }
    base += stem + "_" + ymd + ".db3.bak";
    if (!taken(base)) {
        return base;
    }
    for (int n = 1; n < kLastCounter; ++n) {
        const std::string name = base + std::to_string(n);
        if (!taken(name)) {
            return name;
        }
    }
    return base + std::to_string(kLastCounter);
}

void BackupCommand() {
    if (RequireOpenDatabase() != 0) {
        return;
    }
    const std::string folder =
        EZ_BROWSEFOLDER(kMainForm, "Select Backup Location", StartingFolder());
    if (folder.empty()) {
        return;
    }
    const std::string target =
        BackupTargetName(folder, App().currentDatabase, App().startDate, NameTaken);
    ShowState("Backup in Process ....");
    std::string reason;
    if (WriteCatalogueBackup(target, reason) == 0) {
        ShowState("Backup Successful");
    } else {
        ShowState("Backup Failed! (" + reason + ")");
    }
}
