// A fresh program for every test: its own program folder, XDG configuration,
// data and state folders (the last also the current folder) under a temporary root, the clock on 31
// August 2014, no window, no open catalogue and scripted dialogs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/scripted_dialogs.h"

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Folders of this test, each with a trailing separator.
    const std::string& Root() const { return root_; }
    const std::string& ProgramFolder() const { return programFolder_; }
    const std::string& DataHome() const { return dataHome_; }
    const std::string& WorkFolder() const { return workFolder_; }
    // The application-data folder of the program ($XDG_DATA_HOME/Korvane/).
    std::string AppDataFolder() const { return dataHome_ + "Korvane/"; }
    // The default data folder, where the default catalogue is created.
    std::string DefaultDataFolder() const { return AppDataFolder() + "databases/"; }
    const std::string& ConfigHome() const { return configHome_; }
    // The settings file of an install that is not portable.
    std::string ConfigIni() const { return configHome_ + "Korvane/kv.ini"; }

    // Runs the program's start as the toolkit would.
    void StartProgram();
    // A new catalogue file with every table and default row; the engine is left
    // with nothing open.
    static void MakeCatalogue(const std::string& path);
    static void WriteFile(const std::string& path, const std::string& content);
    static std::string ReadFile(const std::string& path);

    ScriptedDialogs& Dialogs() { return *dialogs_; }

  private:
    std::string root_;
    bool keepRoot_ = false;  // the folders belong to the test that started this one
    std::string programFolder_;
    std::string dataHome_;
    std::string configHome_;
    std::string workFolder_;
    std::string previousFolder_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
};
