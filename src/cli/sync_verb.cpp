// korvane --catalogue FILE --sync: one sync of the catalogue with the server of
// its Database Server Settings, without a window. The server password is the
// stored one; when none is stored it is read from standard input with
// --password-stdin (the line after the catalogue's password, when the
// catalogue has one).
#include <iostream>
#include <string>

#include "base/app_context.h"
#include "cli/cli_catalogue.h"
#include "cli/cli_verb.h"
#include "protection/password_session.h"
#include "sync/cloud_sync_window.h"

namespace {
constexpr const char* kSyncOption = "sync";

int Sync(const CliArguments& arguments) {
    const SystemSettings& settings = App().settings;
    if (settings.ServerName.empty()) {
        std::cerr << "No server is named in the Database Server Settings (Preferences); nothing "
                     "was done.\n";
        return cliexit::kFailed;
    }
    std::string password = ServerPasswordShown(settings.ServerPW);
    if (password.empty()) {
        if (!arguments.has(kPasswordStdinOption)) {
            std::cerr << "No server password is stored; give it on standard input with "
                         "--password-stdin. Nothing was done.\n";
            return cliexit::kFailed;
        }
        password = ReadPasswordLine(std::cin);
    }
    const SyncTarget target = OpenCatalogueSyncTarget(password);
    const SyncResult result = SyncOpenCatalogue(target);
    if (!result.ok) {
        std::cerr << result.Summary() << "\n";
        return cliexit::kFailed;
    }
    std::cout << result.Summary() << "\n";
    if (result.plainCodes) {
        std::cout << kPlainCodesNote << "\n";
    }
    return result.conflicts.empty() ? cliexit::kDone : cliexit::kPartly;
}
}  // namespace

CliVerb SyncVerb() {
    return {kSyncOption,
            "",
            "Sync the catalogue of --catalogue with the server of its Database Server Settings "
            "and print what came in and went out. The server password is the stored one, or "
            "the next line of standard input with --password-stdin. Exit status 0 when done, "
            "3 when done with conflicts (each kept as a copy), 1 on failure (the reason on "
            "standard error).",
            true,
            {},
            Sync};
}
