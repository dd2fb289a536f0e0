#include "shell/start_marker.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/platform_paths.h"
#include "base/safe_file.h"

namespace {
constexpr const char* kMarkerName = "kv.starting";
// A path is never longer; a larger file is not ours.
constexpr std::size_t kLongestMarker = 8192;
}  // namespace

std::string StartMarkerFile(const std::string& settingsFile) {
    return FolderOf(settingsFile) + kMarkerName;
}

std::string CatalogueOfDiedStart(const std::string& settingsFile) {
    std::ifstream in(StartMarkerFile(settingsFile), std::ios::binary);
    if (!in) {
        return "";
    }
    std::string text(kLongestMarker, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

void MarkStartOn(const std::string& settingsFile, const std::string& catalogue) {
    // A note that cannot be written only loses the question at the next start.
    WriteFileSafely(StartMarkerFile(settingsFile), catalogue);
}

void ClearStartMarker(const std::string& settingsFile) {
    if (settingsFile.empty()) {
        return;
    }
    std::error_code ignored;
    std::filesystem::remove(StartMarkerFile(settingsFile), ignored);
}
