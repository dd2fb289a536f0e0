// The exit status of a whole run: 0 after a normal run, 1 after a start that
// ended with a fatal message, so scripts and desktop launchers can tell.
#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

#include "db/engine/sl.h"
#include "mainform/main_form.h"
#include "shell/program_reset.h"
#include "shell/startup.h"
#include "support/program_fixture.h"
#include "ui/ez.h"

namespace fs = std::filesystem;

namespace {

// Closes the main window as a user would, once the program waits in its event
// loop (not while the start itself lets pending events through).
void CloseMainWindowWhenRunning() {
    QTimer::singleShot(20, [] {
        if (QThread::currentThread()->loopLevel() == 0) {
            CloseMainWindowWhenRunning();
        } else {
            EZ_UNLOADFORM(kMainForm);
        }
    });
}

class ExitStatusTest : public ProgramTest {
  protected:
    int Run() {
        char name[] = "korvane";
        char* argv[] = {name, nullptr};
        return RunProgram(1, argv);
    }
};

TEST_F(ExitStatusTest, EachFatalStartEndsWithStatusOne) {
    const struct {
        const char* name;
        std::function<void()> prepare;
        const char* message;
    } cases[] = {
        {"no writable place for the settings file",
         [this] {
             WriteFile(Root() + "plain-file", "not a folder");
             EZ_SETAPPPATH(Root() + "plain-file/program/");
             setenv("XDG_CONFIG_HOME", (Root() + "plain-file/config/").c_str(), 1);
         },
         "not able to write to any location"},
        {"data folder cannot be made",
         [this] { WriteFile(AppDataFolder() + "databases", "a file where the folder should be"); },
         "not able to Create the Data Folder"},
        {"catalogue cannot be opened",
         [this] {
             fs::create_directories(DefaultDataFolder());
             WriteFile(DefaultDataFolder() + "Korvane.db3", std::string(4096, 'x'));
         },
         "Unable to Open the Database!"},
        {"catalogue without its tables",
         [this] {
             fs::create_directories(DefaultDataFolder());
             const std::string other = DefaultDataFolder() + "Korvane.db3";
             ASSERT_EQ(slOpen(other, "C"), 0);
             ASSERT_EQ(slExe("CREATE TABLE notes (line text)", "E"), 0);
             slClose();
         },
         "Unable to Access Database Tables"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a fresh program folder.
        fs::remove_all(ProgramFolder());
        fs::remove(Root() + "plain-file");
        fs::create_directories(ProgramFolder());
        fs::remove_all(AppDataFolder());
        setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
        EZ_SETAPPPATH(ProgramFolder());
        ResetProgramState();
        c.prepare();
        Dialogs().expectMessage("Un-Recoverable Error: Korvane v1.8", c.message, 1);

        EXPECT_EQ(Run(), 1);

        EXPECT_EQ(Dialogs().pending(), 0u);
        EXPECT_FALSE(EZ_ISFORM(kMainForm));
    }
}

// A normal start closed by the user ends with 0, also after a failed start
// earlier in the same process.
TEST_F(ExitStatusTest, NormalRunEndsWithStatusZero) {
    WriteFile(AppDataFolder() + "databases", "blocks the data folder");
    Dialogs().expectMessage("Un-Recoverable Error: Korvane v1.8", "Create the Data Folder", 1);
    ASSERT_EQ(Run(), 1);
    fs::remove(AppDataFolder() + "databases");
    ResetProgramState();

    CloseMainWindowWhenRunning();
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(Dialogs().raised().size(), 1u) << "only the first run's message";
    EXPECT_TRUE(fs::exists(DefaultDataFolder() + "Korvane.db3"));
}

}  // namespace
