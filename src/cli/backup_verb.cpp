// korvane --catalogue FILE --backup DIR: the File menu's backup without a
// window: a dated folder in DIR with the catalogue and its attachment copies,
// every copy checked against its original.
#include <iostream>

#include "base/app_context.h"
#include "base/platform_paths.h"
#include "catalogue/backup_command.h"
#include "cli/cli_catalogue.h"
#include "cli/cli_verb.h"

namespace {
constexpr const char* kBackupOption = "backup";

int Fail(const std::string& reason) {
    std::cerr << reason << "\n";
    return cliexit::kFailed;
}

int WriteBackup(const std::string& folder) {
    std::string target;
    std::string reason;
    if (WriteDatedBackup(folder, target, reason) != 0) {
        return Fail("Backup Failed! (" + reason + ")");
    }
    std::cout << "Backup Successful: " << target << "\n";
    return cliexit::kDone;
}

int Backup(const CliArguments& arguments) {
    const std::string catalogue = arguments.value(kCatalogueOption);
    const std::string folder = arguments.value(kBackupOption);
    if (catalogue.empty()) {
        return Fail("--backup needs --catalogue FILE: the catalogue to copy.");
    }
    // A backup copies what is there; it never creates a catalogue to copy.
    if (!FileExists(catalogue)) {
        return Fail("There is no catalogue at " + catalogue + "; nothing was done.");
    }
    if (!FolderExists(folder)) {
        return Fail("The backup folder " + folder + " does not exist; nothing was done.");
    }
    int status = OpenCliCatalogue(arguments);
    if (status == cliexit::kDone) {
        status = WriteBackup(folder);
    }
    CloseCliCatalogue();
    return status;
}
}  // namespace

CliVerb BackupVerb() {
    return {kBackupOption,
            "DIR",
            "Copy the catalogue of --catalogue into the folder DIR as the File menu's Backup "
            "does: a new folder NAME_YYYYMMDD.backup with the catalogue and its attachment "
            "copies, never over an earlier backup, every copy checked. Exit status 0 when the copy "
            "is made, 1 when not (the reason on standard "
            "error).",
            false,
            {},
            Backup};
}
