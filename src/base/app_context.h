// Process-wide state of the program: the constant facts about it, where its
// files are, the open catalogue and the cached settings row of that catalogue.
#pragma once

#include <string>

// The settings row (table `system`, ID 1) of the open catalogue, as loaded.
struct SystemSettings {
    std::string pw;  // stored (enciphered) password; empty = none
    std::string LastDB;
    long StartMin = 0;
    long AutoSave = 0;
    long BingOnCopy = 0;
    long AutoNote = 0;
    long ShowTips = 0;
    std::string dbFolder;
    std::string Dflt_Email;
    std::string Dflt_Name;
    long useassets = 0;
    std::string ServerName;
    std::string LoginID;
    std::string ServerPW;
    long Port = 0;
};

struct AppContext {
    std::string programName = "Korvane";
    std::string version = "1.8";
    std::string buildDate = "20140831";
    std::string releaseDate = "7/10/2014";
    std::string webAddress = "https://korvane.invalid/";
    std::string startDate;          // YYYYMMDD, fixed at start
    std::string programFolder;      // with trailing separator
    std::string settingsFile;       // full path of kv.ini
    std::string dataFolder;         // with trailing separator
    std::string currentDatabase;    // full path of the open catalogue
    bool databaseReadOnly = false;  // the open catalogue cannot be written
    int loginResult = 0;            // 0 waiting, 99 accepted, -99 given up
    SystemSettings settings;
};

AppContext& App();

// "Korvane v1.8"
std::string ProgramTitle();

// A new AppContext, as at program start.
void ResetAppContext();
