// Where the program keeps its files on a Linux desktop: the settings file in
// the configuration home, catalogues in the data home, the log in the state
// home; everything beside the program only for a portable install.
#pragma once

#include <string>

inline constexpr const char* kSettingsFileName = "kv.ini";

// The user's base folders of the XDG base-directory rules, each ending in "/":
// the variable when it holds an absolute path, else the folder under $HOME.
// Empty when neither is set.
std::string ConfigHome();  // $XDG_CONFIG_HOME or ~/.config
std::string DataHome();    // $XDG_DATA_HOME or ~/.local/share
std::string StateHome();   // $XDG_STATE_HOME or ~/.local/state

struct FilePlaces {
    std::string settingsFile;  // full path; empty when none can be found or made
    std::string dataFolder;    // where catalogues are looked for and created, ending in "/"
    bool portable = false;     // the settings file lies beside the program
};

// The settings file, first hit wins:
//   1. kv.ini beside the program, when one is there (a portable install; its
//      catalogues go to "databases/" beside it);
//   2. $XDG_CONFIG_HOME/<program>/kv.ini, when there;
//   3. $XDG_DATA_HOME/<program>/kv.ini, the older place, when there;
//   4. a new $XDG_CONFIG_HOME/<program>/kv.ini (its folders made, private).
// The program never creates a file beside itself. Outside a portable install
// the data folder is $XDG_DATA_HOME/<program>/databases/ (not created here).
FilePlaces FindFilePlaces(const std::string& programFolder, const std::string& programName);

// $XDG_STATE_HOME/<program>/, created (private) when missing; empty when it
// cannot be.
std::string StateFolder(const std::string& programName);
