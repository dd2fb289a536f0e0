// Help menu "&Check for Updates": asks the version server which version is
// current and shows it beside the program's own version.
#pragma once

#include <string>

// The server: [VERSIONCHECK] HOST and PORT of the settings file, else these.
inline constexpr const char* kDefaultVersionHost = "version.korvane.invalid";
inline constexpr int kDefaultVersionPort = 11553;
inline constexpr int kVersionCheckTimeoutMs = 5000;
// The most of a reply that is kept and shown.
inline constexpr std::size_t kVersionReplyLimit = 64 * 1024;

void VersionCheckCommand();

// The message for a reply: "The Current Version is <reply>||Your Version is ...".
std::string VersionMessage(const std::string& reply);
