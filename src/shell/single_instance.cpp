/*
 * Lets a later start of the program hand its work to the one already running. That start asks the
 * running program either to open a catalogue path or only to raise its main window, through an
 * endpoint named from the program name and the user. The running program answers through Serve
 * once ListenForLaterStarts was called.
 */
#include "shell/single_instance.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/app_context.h"
#include "catalogue/open_database.h"
#include "mainform/main_form.h"
#include "ui/ez_instance.h"

namespace {
constexpr int kAnswerTimeoutMs = 3000;
constexpr const char* kOpenRequest = "open ";
constexpr const char* kRaiseRequest = "raise";

// In the user's runtime folder when there is one (private to the user and
// the session), else a name of the user's own in the temporary folder.
std::string ServerName() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute runtime path is used; otherwise the name carries the user id, such as
    // programName-1000.
    if (runtime != nullptr && runtime[0] == '/') {
        return std::string(runtime) + "/" + App().programName + ".socket";
    }
    return App().programName + "-" + std::to_string(::getuid());
}

void Serve(const std::string& request) {
    const std::string open = kOpenRequest;
    // An open request must carry a path after its prefix; a bare "open " is ignored, and so is any
    // other text.
    if (request.rfind(open, 0) == 0 && request.size() > open.size()) {
        EZ_RAISEFORM(kMainForm);
        OpenCatalogueAt(request.substr(open.size()));
    } else if (request == kRaiseRequest) {
        EZ_RAISEFORM(kMainForm);
    }
}
}  // namespace

std::string CatalogueOnCommandLine() {
    // Takes the first argument that does not start with a dash, made absolute and normalised, or
    // as given when that fails; empty when there is no such argument.
    for (const std::string& word : EZ_PROGRAMARGUMENTS()) {
        if (word.empty() || word[0] == '-') {
            continue;
        }
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(word, error);
        return error ? word : absolute.lexically_normal().string();
    }
    return "";
}

bool HandedToRunningProgram(const std::string& file) {
    const std::string request = file.empty() ? kRaiseRequest : kOpenRequest + file;
    return EZ_HANDTORUNNING(ServerName(), request, kAnswerTimeoutMs);
}

void ListenForLaterStarts() {
    EZ_LISTENFORSTARTS(ServerName(), Serve);
}

void StopListeningForLaterStarts() {
    EZ_STOPLISTENING();
}
