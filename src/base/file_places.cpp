/*
 * Finds the program's settings file and catalogue folder using the XDG base-directory variables,
 * with a kv.ini beside the program taking precedence as a portable install. BaseFolder turns a
 * variable or a $HOME fallback into a folder ending in "/", ProgramFolderIn adds the program's own
 * folder, and FindFilePlaces searches the places in order, creating the settings file only as the
 * last step. An empty base folder becomes an empty program folder, so each later check skips it
 * rather than using a relative path.
 */
#include "base/file_places.h"

#include <cstdlib>

#include "base/platform_paths.h"
#include "base/safe_file.h"

namespace {
// The variable when it names an absolute folder, else $HOME + fallback.
std::string BaseFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    std::string folder;
    // A relative value is ignored, so the $HOME fallback is used instead.
    if (value != nullptr && value[0] == '/') {
        folder = value;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            // With no absolute $HOME there is no base at all; callers receive an empty folder.
            return "";
        }
        folder = std::string(home) + underHome;
    }
    // The folder is never empty here, since both branches start it with '/'.
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::string ProgramFolderIn(const std::string& base, const std::string& programName) {
    return base.empty() ? "" : base + programName + "/";
}

// A new empty settings file in folder, the folder and its parents made private
// where missing.
bool CreateSettingsFileIn(const std::string& folder) {
    // The folders are made before the file, and an empty folder fails at once rather than creating
    // kv.ini in the working directory.
    return !folder.empty() && EnsurePrivateFolders(folder) &&
           CreateEmptyFile(folder + kSettingsFileName);
}
}  // namespace

std::string ConfigHome() {
    return BaseFolder("XDG_CONFIG_HOME", "/.config");
}

std::string DataHome() {
    return BaseFolder("XDG_DATA_HOME", "/.local/share");
}

std::string StateHome() {
    return BaseFolder("XDG_STATE_HOME", "/.local/state");
}

FilePlaces FindFilePlaces(const std::string& programFolder, const std::string& programName) {
    FilePlaces places;
    const std::string besideProgram = programFolder + kSettingsFileName;
    if (!programFolder.empty() && FileExists(besideProgram)) {
        places.settingsFile = besideProgram;
        places.dataFolder = programFolder + "databases/";
        places.portable = true;
        return places;
    }
    const std::string configFolder = ProgramFolderIn(ConfigHome(), programName);
    const std::string dataFolder = ProgramFolderIn(DataHome(), programName);
    // The data folder is set before the search, so it is filled in whichever folder the settings
    // file turns up in.
    places.dataFolder = dataFolder.empty() ? "" : dataFolder + "databases/";
    for (const std::string& folder : {configFolder, dataFolder}) {
        if (!folder.empty() && FileExists(folder + kSettingsFileName)) {
            places.settingsFile = folder + kSettingsFileName;
            return places;
        }
    }
    // Only the configuration folder gets a new file; if that fails, settingsFile stays empty while
    // dataFolder may still be set.
    if (CreateSettingsFileIn(configFolder)) {
        places.settingsFile = configFolder + kSettingsFileName;
    }
    return places;
}

std::string StateFolder(const std::string& programName) {
    const std::string folder = ProgramFolderIn(StateHome(), programName);
    // Empty both when no base folder exists and when the folder cannot be created.
    return !folder.empty() && EnsurePrivateFolders(folder) ? folder : "";
}
