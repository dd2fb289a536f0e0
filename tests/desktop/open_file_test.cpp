// `korvane FILE`: the start opens the catalogue named on the command line, and
// a second start hands its file to the program already running (or brings its
// window forward) instead of opening the catalogue twice.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/app_context.h"
#include "base/ini_file.h"
#include "db/engine/sl.h"
#include "mainform/main_form.h"
#include "shell/startup.h"
#include "support/program_fixture.h"
#include "ui/ez.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

class OpenFileTest : public ProgramTest {
  protected:
    // The built program as a second start, given these words; the event loop of
    // this (running) program turns while it waits. Its exit status, or -1 when
    // it was still running after the time-out (it is then killed).
    int SecondStart(const std::vector<std::string>& words) {
        std::vector<std::string> arguments = {KORVANE_PROGRAM};
        arguments.insert(arguments.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& word : arguments) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        pid_t child = 0;
        if (posix_spawn(&child, KORVANE_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0) {
            return -2;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int raw = 0;
        while (waitpid(child, &raw, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &raw, 0);
                return -1;
            }
            EZ_DOEVENTS(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
};

TEST_F(OpenFileTest, TheCatalogueOnTheCommandLineIsOpenedInsteadOfTheLastOne) {
    const std::string last = Root() + "last/Last.db3";
    const std::string given = Root() + "elsewhere/Given.db3";
    fs::create_directories(Root() + "last");
    fs::create_directories(Root() + "elsewhere");
    MakeCatalogue(last);
    MakeCatalogue(given);
    WriteFile(ConfigIni(), "[LASTDB]\nDB=" + last + "\n");

    StartUpOn(given);

    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(App().currentDatabase, given);
    EXPECT_EQ(App().dataFolder, Root() + "elsewhere/");
    EXPECT_EQ(IniRead(ConfigIni(), "LASTDB", "DB", ""), given) << "remembered for the next start";
    EXPECT_TRUE(Dialogs().raised().empty());
}

// A file that cannot be used is named to the user and left as it is; the
// start goes on with the last catalogue.
TEST_F(OpenFileTest, AGivenFileThatIsNoCatalogueIsNamedAndTheLastOneOpened) {
    const std::string last = Root() + "Last.db3";
    MakeCatalogue(last);
    const std::string plain = Root() + "notes.db3";
    WriteFile(plain, "just some text, not a database at all........................");
    const struct {
        const char* name;
        std::string file;
        const char* words;
    } cases[] = {
        {"missing", Root() + "gone/Missing.db3", "cannot be found"},
        {"not a database", plain, "is not a catalogue of this program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EZ_RESET();
        slClose();
        WriteFile(ConfigIni(), "[LASTDB]\nDB=" + last + "\n");
        Dialogs().expectMessage("Catalogue Not Opened", c.file, 1);

        StartUpOn(c.file);

        EXPECT_EQ(Dialogs().pending(), 0u);
        ASSERT_TRUE(EZ_ISFORM(kMainForm));
        EXPECT_EQ(App().currentDatabase, last);
    }
    EXPECT_EQ(ReadFile(plain), "just some text, not a database at all........................");
    EXPECT_FALSE(fs::exists(Root() + "gone"));
}

// The running program takes the file of a second start; that start ends at
// once, without a window of its own.
TEST_F(OpenFileTest, ASecondStartHandsItsFileToTheRunningProgram) {
    StartProgram();
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    const std::string first = App().currentDatabase;
    const std::string other = Root() + "other/Other.db3";
    fs::create_directories(Root() + "other");
    MakeCatalogue(other);
    ASSERT_EQ(slOpen(first, "E"), 0);  // MakeCatalogue closed the running one

    EXPECT_EQ(SecondStart({other}), 0);

    EXPECT_EQ(App().currentDatabase, other);
    EXPECT_EQ(slIsOpen(), 1);
    EXPECT_EQ(IniRead(App().settingsFile, "LASTDB", "DB", ""), other);

    // A relative name is the second start's own folder's.
    fs::current_path(Root() + "other");
    EZ_MINIMIZEFORM(kMainForm);
    EXPECT_EQ(SecondStart({"../" + fs::path(first).lexically_relative(Root()).string()}), 0);
    EXPECT_EQ(App().currentDatabase, first);
    EXPECT_FALSE(EZ_ISMINIMIZED(kMainForm)) << "the window comes forward with the file";
}

TEST_F(OpenFileTest, ASecondStartWithoutAFileBringsTheRunningWindowForward) {
    StartProgram();
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    const std::string open = App().currentDatabase;
    EZ_MINIMIZEFORM(kMainForm);
    ASSERT_TRUE(EZ_ISMINIMIZED(kMainForm));

    EXPECT_EQ(SecondStart({}), 0);

    EXPECT_FALSE(EZ_ISMINIMIZED(kMainForm));
    EXPECT_EQ(App().currentDatabase, open);
}

}  // namespace
