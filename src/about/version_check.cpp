/*
 * Asks the version server which version is current and shows it beside the program's own.
 * VersionCheckCommand takes host and port from [VERSIONCHECK] of the settings file, sends a fixed
 * request through EZ_TCPEXCHANGE within the timeout and reply limit, then shows on the main window
 * either VersionMessage of the reply or the no-connection text.
 */
#include "about/version_check.h"

#include "base/app_context.h"
#include "base/ini_file.h"
#include "mainform/main_form.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"
#include "ui/ez_net.h"

namespace {
constexpr const char* kRequest = "Version Check from ";
constexpr const char* kNoConnection = "Unable to Connect to Korvane Server";

// The reply without the line ends a server sends around it.
std::string TrimLineEnds(const std::string& text) {
    // Drops leading and trailing CR and LF only, so "\r\n2.1\r\n" gives "2.1" and a reply of
    // nothing but line ends gives "".
    const auto first = text.find_first_not_of("\r\n");
    if (first == std::string::npos) {
        return "";
    }
    const auto last = text.find_last_not_of("\r\n");
    return text.substr(first, last - first + 1);
}
}  // namespace

std::string VersionMessage(const std::string& reply) {
    return "The Current Version is " + TrimLineEnds(reply) + "||Your Version is " + App().version +
           " Released on " + App().releaseDate;
}

void VersionCheckCommand() {
    const std::string& ini = App().settingsFile;
    std::string host = IniRead(ini, "VERSIONCHECK", "HOST", kDefaultVersionHost);
    // A HOST key that is present but empty falls back to the default host as well.
    if (host.empty()) {
        host = kDefaultVersionHost;
    }
    const long port =
        IniReadNumber(ini, "VERSIONCHECK", "PORT", std::to_string(kDefaultVersionPort));
    const EzTcpReply reply = EZ_TCPEXCHANGE(host, static_cast<int>(port), kRequest,
                                            kVersionCheckTimeoutMs, kVersionReplyLimit);
    // The window may have been closed while the check waited.
    if (!EZ_ISFORM(kMainForm)) {
        return;
    }
    // Any outcome other than Done, such as a timeout, shows the no-connection text.
    const std::string text =
        reply.outcome == EzTcpOutcome::Done ? VersionMessage(reply.data) : kNoConnection;
    EZ_MSGBOX(kMainForm, text, "Check For New Version", "Ok");
}
