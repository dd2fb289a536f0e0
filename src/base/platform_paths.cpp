/*
 * Maps the program's file-system needs onto std::filesystem and POSIX calls. GetAppDataFolder
 * finds the XDG data home through DataHome, makes its missing levels through EnsurePrivateFolders,
 * and joins trimmed name parts onto it with kSeparator. The existence checks pass an error_code,
 * so a path that cannot be inspected counts as absent instead of throwing. On Windows, creation
 * uses the standard library and FlushToDisk does nothing, returning 0.
 */
#include "base/platform_paths.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/safe_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {
constexpr char kSeparator = '/';

// Drops every leading and trailing slash or backslash: "//a/b\\" gives "a/b", and a text of only
// separators gives "".
std::string TrimSeparators(const std::string& text) {
    const auto first = text.find_first_not_of("/\\");
    if (first == std::string::npos) {
        return "";
    }
    const auto last = text.find_last_not_of("/\\");
    return text.substr(first, last - first + 1);
}

std::string DataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME is used; a relative or empty one falls back to HOME.
    if (xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        return "";
    }
    return std::string(home) + "/.local/share";
}
}  // namespace

std::string GetAppDataFolder(const std::string& name, const std::string& subName) {
    std::string base = DataHome();
    if (base.empty()) {
        return "";
    }
    // Made readable by the user alone where missing, as the data home should be.
    EnsurePrivateFolders(base);
    std::error_code error;
    if (!fs::is_directory(base, error)) {
        return "";
    }
    // With name "App" and subName "db" the tail is "App/db"; an empty subName gives "App/".
    std::string tail = TrimSeparators(name) + kSeparator + TrimSeparators(subName);
    if (tail.size() > 63) {
        tail.resize(63);
    }
    std::string result = TrimSeparators(base);
    // Trimming removed the base's leading slash, so it is put back, giving
    // "/home/u/.local/share/App/db".
    result = kSeparator + result + kSeparator + tail;
    if (result.size() > 259) {
        result.resize(259);
    }
    return result;
}

bool FileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

bool FolderExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

bool CreateFolder(const std::string& path) {
#ifdef _WIN32
    std::error_code error;
    fs::create_directory(path, error);
#else
    ::mkdir(path.c_str(), 0700);
#endif
    // Success is judged by the folder being there afterwards, so one that already existed also
    // gives true.
    return FolderExists(path);
}

bool CreateEmptyFile(const std::string& path) {
#ifdef _WIN32
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const bool ok = file.good();
    file.close();
#else
    // Private, and never through a link planted at the name.
    const int descriptor =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool ok = descriptor >= 0;
    if (ok) {
        ::close(descriptor);
    }
#endif
    return ok && FileExists(path);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int FlushToDisk(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return 0;
#else
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    // errno is taken before close, which could change it.
    const int result = fsync(descriptor) == 0 ? 0 : errno;
    close(descriptor);
    return result;
#endif
}
