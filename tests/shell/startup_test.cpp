// The program's start: where the settings file and the data folder end up, which
// catalogue is opened, what the settings file remembers, the main window it
// builds, the fatal messages of a start that cannot go on, and the close.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/app_context.h"
#include "base/ini_file.h"
#include "catalogue/main_window.h"
#include "db/engine/sl.h"
#include "db/schema.h"
#include "protection/password_store.h"
#include "shell/program_reset.h"
#include "shell/startup.h"
#include "support/driver.h"
#include "support/program_fixture.h"
#include "ui/ez.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFatalTitle = "Un-Recoverable Error: Korvane v1.8";

class StartUpTest : public ProgramTest {
  protected:
    std::string ProgramIni() const { return ConfigIni(); }
    std::string AppDataIni() const { return AppDataFolder() + "kv.ini"; }
    std::string ProgramDataFolder() const { return DefaultDataFolder(); }
    std::string DefaultDatabase() const { return ProgramDataFolder() + "Korvane.db3"; }

    // A folder path under a regular file: nothing can ever be created there,
    // not even by root.
    std::string FolderUnderAFile(const std::string& name) {
        const std::string blocker = Root() + "plain-file";
        WriteFile(blocker, "not a folder");
        return blocker + "/" + name + "/";
    }

    // The program is started and stops at a fatal message with exactly this text.
    void StartExpectingFatal(const std::string& text) {
        Dialogs().expectMessage(kFatalTitle, text, 1);
        StartProgram();
        const auto& raised = Dialogs().raised();
        ASSERT_FALSE(raised.empty());
        const DialogRecord& fatal = raised.back();
        EXPECT_EQ(fatal.title, kFatalTitle);
        EXPECT_EQ(fatal.text, text);
        EXPECT_EQ(fatal.icon, 'i');
        EXPECT_EQ(fatal.buttons, "Okay");
        EXPECT_EQ(fatal.form, "");
        EXPECT_FALSE(EZ_ISFORM(kMainForm)) << "a failed start leaves no main window";
    }

    // Sets a column of the settings row of a catalogue that is not open.
    static void SetSettingsColumn(const std::string& database, const std::string& column,
                                  const std::string& value) {
        ASSERT_EQ(slOpen(database, "E"), 0);
        ASSERT_EQ(slExe("UPDATE system SET " + column + " = '" + value + "' WHERE ID = 1", "E"), 0);
        slClose();
    }

    static std::string SettingsColumn(const std::string& column) {
        return slSelStr("SELECT " + column + " FROM system WHERE ID = 1");
    }

    void ExpectRunningOn(const std::string& database) {
        ASSERT_TRUE(EZ_ISFORM(kMainForm));
        EXPECT_EQ(App().currentDatabase, database);
        EXPECT_EQ(EZ_GETSBTEXT(kMainForm, mainid::kStatusBar, 3),
                  "DB: " + fs::path(database).filename().string());
        EXPECT_EQ(IniRead(App().settingsFile, "LASTDB", "DB", "-"), database);
        EXPECT_EQ(IniRead(App().settingsFile, "LASTDATE", "DB", "-"), "20140831");
    }
};

TEST_F(StartUpTest, FirstRunCreatesSettingsFileDataFolderAndCatalogueInTheUsersFolders) {
    StartProgram();

    EXPECT_EQ(App().settingsFile, ProgramIni());
    EXPECT_FALSE(fs::exists(AppDataIni()));
    EXPECT_TRUE(fs::is_empty(ProgramFolder())) << "nothing is written beside the program";
    EXPECT_EQ(fs::status(ConfigHome() + "Korvane").permissions() & fs::perms::all,
              fs::perms::owner_all);
    EXPECT_EQ(App().dataFolder, ProgramDataFolder());
    EXPECT_TRUE(fs::is_directory(ProgramDataFolder()));
    ASSERT_TRUE(fs::is_regular_file(DefaultDatabase()));
    ExpectRunningOn(DefaultDatabase());
    EXPECT_EQ(ReadFile(ProgramIni()).find("PREVSTATE"), std::string::npos)
        << "the window placement is never written";

    EXPECT_EQ(EZ_GETTEXT(kMainForm, 0), "Korvane v1.8");
    EXPECT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved), 0);
    EXPECT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord), 0);
    EXPECT_FALSE(EZ_ISMINIMIZED(kMainForm));
    EXPECT_TRUE(Dialogs().raised().empty());

    // The new catalogue is the open one, with its default rows.
    ASSERT_EQ(slIsOpen(), 1);
    for (const char* table :
         {"licenses", "KeyCodeTypes", "PayCodeTypes", "Categories", "system", "Devices", "tips"}) {
        EXPECT_EQ(slIsTableNameValid(table), 1) << table;
    }
    EXPECT_EQ(slSelStr("SELECT COUNT(*) FROM KeyCodeTypes"), "5");
    EXPECT_EQ(slSelStr("SELECT COUNT(*) FROM PayCodeTypes"), "5");
    EXPECT_EQ(slSelStr("SELECT COUNT(*) FROM Categories"), "5");
    EXPECT_EQ(slSelStr("SELECT Category_ID FROM Categories WHERE Description = 'Undefined'"), "1");
    EXPECT_EQ(slSelStr("SELECT COUNT(*) FROM tips"), "6");
    EXPECT_EQ(slSelStr("SELECT COUNT(*) FROM licenses"), "0");
    EXPECT_EQ(slSelStr("SELECT COUNT(*) FROM system"), "1");
    EXPECT_EQ(SettingsColumn("ID"), "1");
    EXPECT_EQ(SettingsColumn("LastDB"), DefaultDatabase());
    EXPECT_EQ(SettingsColumn("dbFolder"), ProgramDataFolder());

    // ... and its settings row is the one in memory.
    EXPECT_EQ(App().settings.LastDB, DefaultDatabase());
    EXPECT_EQ(App().settings.dbFolder, ProgramDataFolder());
    EXPECT_EQ(App().settings.AutoSave, 0);
    EXPECT_EQ(App().settings.ShowTips, 1);
    EXPECT_EQ(App().settings.BingOnCopy, 1);
}

// Where the settings file is found or made, and so where the data folder lies:
// beside the program only when a settings file is already there (a portable
// install), else in the configuration home; the older place in the data home is
// still read.
TEST_F(StartUpTest, SettingsFileLocationFollowsItsSearchOrder) {
    enum class Where { Program, Config, OldDataPlace };
    const struct {
        const char* name;
        bool inProgram;
        bool inConfig;
        bool inOldPlace;
        bool programReadOnly;
        Where expected;
    } cases[] = {
        {"portable: beside the program", true, false, false, false, Where::Program},
        {"portable wins over the user's files", true, true, true, false, Where::Program},
        {"in the configuration home", false, true, false, false, Where::Config},
        {"configuration home wins over the old place", false, true, true, false, Where::Config},
        {"only in the old data-folder place", false, false, true, false, Where::OldDataPlace},
        {"none: made in the configuration home", false, false, false, false, Where::Config},
        {"none, program folder read-only", false, false, false, true, Where::Config},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets folders of its own.
        const std::string base = Root() + "case" + std::to_string(++round) + "/";
        const std::string dataHome = base + "data/";
        const std::string configHome = base + "config/";
        const std::string program = base + "program/";
        fs::create_directories(program);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        const std::string programIni = program + "kv.ini";
        const std::string configIni = configHome + "Korvane/kv.ini";
        const std::string oldIni = dataHome + "Korvane/kv.ini";
        const std::string marker = "; kept as it was\n";
        for (const auto& [wanted, file] : {std::pair{c.inProgram, programIni},
                                           {c.inConfig, configIni},
                                           {c.inOldPlace, oldIni}}) {
            if (wanted) {
                WriteFile(file, marker);
            }
        }
        if (c.programReadOnly) {
            fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec);
        }
        EZ_RESET();
        slClose();
        ResetProgramState();
        EZ_SETAPPPATH(program);

        StartProgram();

        const std::string chosen = c.expected == Where::Program  ? programIni
                                   : c.expected == Where::Config ? configIni
                                                                 : oldIni;
        const std::string dataFolder =
            c.expected == Where::Program ? program + "databases/" : dataHome + "Korvane/databases/";
        EXPECT_EQ(App().settingsFile, chosen);
        EXPECT_EQ(App().dataFolder, dataFolder);
        ExpectRunningOn(dataFolder + "Korvane.db3");
        for (const std::string& other : {programIni, configIni, oldIni}) {
            if (other != chosen && fs::is_regular_file(other)) {
                EXPECT_EQ(ReadFile(other), marker) << "the other settings file is left alone";
            }
        }
        if (c.inProgram || c.inConfig || c.inOldPlace) {
            EXPECT_EQ(ReadFile(chosen).find("; kept as it was"), 0u) << "existing lines are kept";
        }
        if (c.expected != Where::Program) {
            EXPECT_FALSE(fs::exists(programIni)) << "nothing is made beside the program";
            EXPECT_FALSE(fs::exists(program + "databases"));
        }
        fs::permissions(program, fs::perms::owner_all);
    }
    EXPECT_TRUE(Dialogs().raised().empty());
}

TEST_F(StartUpTest, NoWritableLocationEndsWithTheFirstFatalMessage) {
    EZ_SETAPPPATH(FolderUnderAFile("program"));
    const struct {
        const char* name;
        std::string configHome;
    } cases[] = {
        // The program's folder in the configuration home cannot be made.
        {"program sub folder blocked", Root() + "blocked-config/"},
        // The configuration home itself cannot be made.
        {"configuration home under a file", Root() + "plain-file/config/"},
    };
    fs::create_directories(cases[0].configHome);
    WriteFile(cases[0].configHome + "Korvane", "a file where the folder should be");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("XDG_CONFIG_HOME", c.configHome.c_str(), 1);
        ResetProgramState();
        StartExpectingFatal(
            "ERROR! This program is not able to write to any location on this "
            "computer||Processing Cannot Continue");
        EXPECT_EQ(App().settingsFile, "");
        EXPECT_EQ(slIsOpen(), 0);
    }
    Dialogs().expectMessage(kFatalTitle, "not able to write to any location", 1);
    EXPECT_EQ(InitSession(), -1) << "InitSession reports the failed start";
}

TEST_F(StartUpTest, DataFolderThatCannotBeMadeEndsWithTheSecondFatalMessage) {
    WriteFile(AppDataFolder() + "databases", "a file where the data folder should be");
    StartExpectingFatal(
        "ERROR! This program is not able to Create the Data Folder on this "
        "computer||Processing Cannot Continue");
    EXPECT_EQ(App().settingsFile, ProgramIni());
    EXPECT_EQ(IniRead(ProgramIni(), "LASTDB", "DB", "-"), "-");
    EXPECT_EQ(ReadFile(AppDataFolder() + "databases"), "a file where the data folder should be");
}

TEST_F(StartUpTest, DefaultDatabaseThatIsNoDatabaseEndsWithTheThirdFatalMessage) {
    const std::string content(4096, 'x');
    fs::create_directories(ProgramDataFolder());
    WriteFile(DefaultDatabase(), content);
    StartExpectingFatal("ERROR! Unable to Open the Database!|" + DefaultDatabase() +
                        "|file is not a database||Processing Cannot Continue. (Error= 26)");
    EXPECT_EQ(ReadFile(DefaultDatabase()), content) << "the file is not overwritten";
    EXPECT_EQ(IniRead(ProgramIni(), "LASTDB", "DB", "-"), "-");
    EXPECT_EQ(IniRead(ProgramIni(), "LASTDATE", "DB", "-"), "-");
}

// A new default catalogue whose tables cannot be written: the failing statement
// is reported first, then the start ends with the schema's -1.
TEST_F(StartUpTest, FailingSchemaReportsTheStatementThenTheThirdFatalMessage) {
    fs::create_directories(DefaultDatabase() + "-journal");
    Dialogs().expectMessage("SQL Statement: CREATE TABLE licenses");
    StartExpectingFatal("ERROR! Unable to Open the Database!|" + DefaultDatabase() +
                        "||Processing Cannot Continue. (Error=-1)");
    ASSERT_EQ(Dialogs().raised().size(), 2u);
    const std::string log = ReadFile(WorkFolder() + "!kvLog.txt");
    EXPECT_EQ(log.rfind("08-31-2014 : 10:15:30 - CREATE TABLE licenses (", 0), 0u) << log;
    EXPECT_EQ(log.find("\r\n"), log.size() - 2) << "exactly one line";
}

// A remembered file that is a database but no catalogue (other tables, or no
// bytes at all) is named to the user and left as it is; the default catalogue
// is opened instead and remembered.
TEST_F(StartUpTest, LastDatabaseThatIsNoCatalogueFallsBackToTheDefaultAndIsNamed) {
    const std::string foreign = Root() + "other/plain.db3";
    fs::create_directories(Root() + "other");
    ASSERT_EQ(slOpen(foreign, "C"), 0);
    ASSERT_EQ(slExe("CREATE TABLE notes (line text); INSERT INTO notes VALUES ('mine')", "E"), 0);
    slClose();
    const std::string empty = Root() + "other/empty.db3";
    WriteFile(empty, "");
    const struct {
        const char* name;
        std::string last;
    } cases[] = {{"other tables", foreign}, {"no bytes", empty}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EZ_RESET();
        slClose();
        ResetProgramState();
        EZ_SETAPPPATH(ProgramFolder());
        WriteFile(ProgramIni(), "[LASTDB]\nDB=" + c.last + "\n");
        const std::string before = ReadFile(c.last);
        Dialogs().expectMessage(
            "Catalogue Not Opened",
            "The last catalogue used, " + c.last + ", is not a catalogue of this program.", 1);

        StartProgram();

        EXPECT_EQ(Dialogs().pending(), 0u);
        ExpectRunningOn(DefaultDatabase());
        EXPECT_EQ(ReadFile(c.last), before) << "the file is left as it is";
        EXPECT_FALSE(fs::exists(c.last + "-journal"));
    }
}

// The default catalogue itself holding other tables: the start ends, and the
// message names the file.
TEST_F(StartUpTest, DefaultFileWithoutCatalogueTablesEndsWithTheFourthFatalMessage) {
    fs::create_directories(ProgramDataFolder());
    ASSERT_EQ(slOpen(DefaultDatabase(), "C"), 0);
    ASSERT_EQ(slExe("CREATE TABLE notes (line text)", "E"), 0);
    slClose();

    StartExpectingFatal("ERROR! Unable to Access Database Tables in|" + DefaultDatabase() +
                        "||Processing Cannot Continue. (Error= 1)");
    EXPECT_EQ(App().currentDatabase, DefaultDatabase());
    EXPECT_EQ(IniRead(ProgramIni(), "LASTDATE", "DB", "-"), "-") << "nothing is remembered";
}

// The first start creates the catalogue as one change: a failure part way, or
// the program killed part way, leaves a file the next start accepts and builds.
TEST_F(StartUpTest, CreationCutOffPartWayIsBuiltWholeByTheNextStart) {
    const auto failAt = [](const char* table) {
        return [table](const std::string& statement) {
            return statement.rfind(std::string("CREATE TABLE ") + table, 0) == 0 ? 10 : 0;
        };
    };
    slSetStatementFault(failAt("system"));
    Dialogs().expectMessage("SQL Statement: CREATE TABLE system");
    StartExpectingFatal("ERROR! Unable to Open the Database!|" + DefaultDatabase() +
                        "||Processing Cannot Continue. (Error=-1)");
    slSetStatementFault({});
    ASSERT_TRUE(fs::exists(DefaultDatabase()));
    ASSERT_EQ(slOpen(DefaultDatabase(), "E"), 0);
    EXPECT_EQ(slSelStr("SELECT count(*) FROM sqlite_master"), "0") << "nothing half made stays";
    slClose();

    // Killed after three tables, inside the creation.
    EXPECT_EXIT(
        {
            fs::remove(DefaultDatabase());
            slSetStatementFault([](const std::string& statement) {
                if (statement.rfind("CREATE TABLE Categories", 0) == 0) {
                    std::_Exit(9);
                }
                return 0;
            });
            // What the first start does with a missing default catalogue.
            App().currentDatabase = DefaultDatabase();
            App().dataFolder = ProgramDataFolder();
            if (slOpen(DefaultDatabase(), "CE0") == 0) {
                CreateSchema();
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(9), "");
    ASSERT_TRUE(fs::exists(DefaultDatabase()));

    EZ_RESET();
    slClose();
    ResetProgramState();
    EZ_SETAPPPATH(ProgramFolder());
    StartProgram();

    ExpectRunningOn(DefaultDatabase());
    const struct {
        const char* table;
        const char* rows;
    } tables[] = {{"licenses", "0"},   {"KeyCodeTypes", "5"}, {"PayCodeTypes", "5"},
                  {"Categories", "5"}, {"system", "1"},       {"Devices", "0"},
                  {"tips", "6"}};
    for (const auto& t : tables) {
        EXPECT_EQ(slSelStr(std::string("SELECT count(*) FROM ") + t.table), t.rows) << t.table;
    }
    EXPECT_EQ(App().dataFolder, ProgramDataFolder());
}

// The settings file names the default catalogue, which a start cut off while
// creating it left without tables: it is built whole again, and nothing says
// it was passed over and left as it is.
TEST_F(StartUpTest, ACutOffDefaultCatalogueNamedAsTheLastIsBuiltAgainWithoutAWord) {
    fs::create_directories(ProgramDataFolder());
    WriteFile(DefaultDatabase(), "");
    WriteFile(ProgramIni(), "[LASTDB]\nDB=" + DefaultDatabase() + "\n");
    StartProgram();
    EXPECT_EQ(Dialogs().pending(), 0u);
    ExpectRunningOn(DefaultDatabase());
    EXPECT_EQ(slSelStr("SELECT count(*) FROM system"), "1");
    EXPECT_EQ(slSelStr("SELECT count(*) FROM Categories"), "5");
}

// The key that stored passwords are enciphered under is part of the file format:
// a "SECURITY" section in the settings file changes nothing.
TEST_F(StartUpTest, SettingsFileCannotReplaceThePasswordKey) {
    fs::create_directories(ProgramDataFolder());
    MakeCatalogue(DefaultDatabase());
    WriteFile(ProgramIni(), "[SECURITY]\nPWKEY=another key\n");

    StartProgram();

    ExpectRunningOn(DefaultDatabase());
    EXPECT_EQ(PasswordKey(), BuiltInPasswordKey());
}

// A remembered catalogue that cannot be used is replaced by the default one,
// silently, and the settings file is pointed at the default.
TEST_F(StartUpTest, UnusableLastDatabaseFallsBackToTheDefault) {
    const std::string notADatabase = Root() + "notes.db3";
    const std::string textContent(2048, 't');
    WriteFile(notADatabase, textContent);
    fs::create_directories(Root() + "a-folder.db3");
    const struct {
        const char* name;
        std::string last;
    } cases[] = {
        {"deleted", Root() + "gone/Korvane.db3"},
        {"not a database", notADatabase},
        {"a folder", Root() + "a-folder.db3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EZ_RESET();
        slClose();
        ResetProgramState();
        EZ_SETAPPPATH(ProgramFolder());
        WriteFile(ProgramIni(), "[LASTDB]\nDB=" + c.last + "\n");

        StartProgram();

        ExpectRunningOn(DefaultDatabase());
        EXPECT_EQ(App().dataFolder, ProgramDataFolder());
    }
    EXPECT_EQ(ReadFile(notADatabase), textContent);
    EXPECT_TRUE(Dialogs().raised().empty());
}

TEST_F(StartUpTest, LastDatabaseInAnotherFolderMovesTheDataFolder) {
    const std::string folder = Root() + "elsewhere/";
    fs::create_directories(folder);
    MakeCatalogue(folder + "Office.db3");
    WriteFile(ProgramIni(), "[LASTDB]\nDB=" + folder + "Office.db3\n");

    StartProgram();

    ExpectRunningOn(folder + "Office.db3");
    EXPECT_EQ(App().dataFolder, folder);
    EXPECT_FALSE(fs::exists(DefaultDatabase()));
    EXPECT_TRUE(Dialogs().raised().empty());
}

// Only the first 511 characters of a remembered path are read: a path of 511
// characters followed by more text opens the catalogue named by those 511. (The
// "." steps keep the path the engine resolves short.)
TEST_F(StartUpTest, RememberedPathIsReadUpTo511Characters) {
    const std::string folder = Root() + "long/";
    fs::create_directories(folder);
    MakeCatalogue(folder + "Office.db3");
    std::string longFolder = folder;
    while (longFolder.size() < 511 - std::string("Office.db3").size()) {
        longFolder += "./";
    }
    longFolder.resize(511 - std::string("Office.db3").size());
    if (longFolder.back() != '/') {
        longFolder.back() = '/';  // "./././/" is still the same folder
    }
    const std::string database = longFolder + "Office.db3";
    ASSERT_EQ(database.size(), 511u);
    WriteFile(ProgramIni(), "[LASTDB]\nDB=" + database + std::string(89, 'z') + "\n");

    StartProgram();

    ExpectRunningOn(database);
    EXPECT_EQ(App().dataFolder, longFolder);
    EXPECT_FALSE(fs::exists(DefaultDatabase()));
}

TEST_F(StartUpTest, StartMinimisedWhenTheSettingsRowAsksForIt) {
    fs::create_directories(ProgramDataFolder());
    MakeCatalogue(DefaultDatabase());
    SetSettingsColumn(DefaultDatabase(), "StartMin", "1");

    StartProgram();

    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(App().settings.StartMin, 1);
    EXPECT_TRUE(EZ_ISMINIMIZED(kMainForm));
}

// The stored column and row place the window; its client area (what
// EZ_GETFORMPOS reports) starts below the menu bar, the same distance each time.
TEST_F(StartUpTest, MainWindowTakesItsPlaceAndSizeFromTheSettingsFile) {
    const struct { double col, row, width, height; } cases[] = {{10, 5, 140, 40}, {20, 8, 120, 36}};
    std::vector<double> menuDepths;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.col);
        EZ_RESET();
        slClose();
        ResetProgramState();
        EZ_SETAPPPATH(ProgramFolder());
        char section[96];
        std::snprintf(section, sizeof section, "[PREVSTATE]\nC=%g\nR=%g\nW=%g\nH=%g\n", c.col,
                      c.row, c.width, c.height);
        WriteFile(ProgramIni(), section);

        StartProgram();

        ASSERT_TRUE(EZ_ISFORM(kMainForm));
        double col = 0, row = 0, width = 0, height = 0;
        EZ_GETFORMPOS(kMainForm, col, row);
        EZ_GETSIZE(kMainForm, width, height);
        EXPECT_NEAR(col, c.col, 0.5);
        EXPECT_GE(row, c.row - 0.25);
        EXPECT_LT(row, c.row + 2);
        menuDepths.push_back(row - c.row);
        EXPECT_NEAR(width, c.width, 0.25);
        EXPECT_NEAR(height, c.height, 0.25);
        EXPECT_EQ(ReadFile(ProgramIni()).find("[PREVSTATE]"), 0u) << "the section is kept";
    }
    EXPECT_NEAR(menuDepths[0], menuDepths[1], 0.1);
}

TEST_F(StartUpTest, MainWindowWithoutStoredPlaceIsCentredAtItsDefaultSize) {
    StartProgram();

    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    double col = 0, row = 0, width = 0, height = 0;
    EZ_GETFORMPOS(kMainForm, col, row);
    EZ_GETSIZE(kMainForm, width, height);
    EXPECT_NEAR(width, 110, 0.5);
    EXPECT_NEAR(height, 33, 0.5);

    // A centred form of another size shares the main window's centre.
    EZ_FORM("PROBE", "", "probe", 0, 0, 30, 11, "C");
    double probeCol = 0, probeRow = 0, probeWidth = 0, probeHeight = 0;
    EZ_GETFORMPOS("PROBE", probeCol, probeRow);
    EZ_GETSIZE("PROBE", probeWidth, probeHeight);
    EXPECT_NEAR(col + width / 2, probeCol + probeWidth / 2, 1.0);
    EXPECT_NEAR(row + height / 2, probeRow + probeHeight / 2, 2.5);
    EXPECT_GT(col, probeCol - width) << "not at the screen's corner";
}

// A data folder with a single quote in its path still gets the full settings
// row, holding the exact paths.
TEST_F(StartUpTest, PathWithAQuoteKeepsTheFullSettingsRow) {
    const std::string program = Root() + "O'Brien's tools/";
    WriteFile(program + "kv.ini", "");  // a portable install
    EZ_SETAPPPATH(program);

    StartProgram();

    const std::string dataFolder = program + "databases/";
    ExpectRunningOn(dataFolder + "Korvane.db3");
    EXPECT_EQ(SettingsColumn("LastDB"), dataFolder + "Korvane.db3");
    EXPECT_EQ(SettingsColumn("dbFolder"), dataFolder);
    // Columns the minimal fallback row would leave at their defaults.
    EXPECT_EQ(SettingsColumn("AutoSave"), "0");
    EXPECT_EQ(SettingsColumn("pw"), "");
    EXPECT_EQ(slSelStr("SELECT COUNT(*) FROM system WHERE pw IS NULL OR Dflt_Email IS NULL"), "0");
    EXPECT_EQ(App().settings.dbFolder, dataFolder);
    EXPECT_TRUE(Dialogs().raised().empty()) << "nothing is reported";
    EXPECT_FALSE(fs::exists(WorkFolder() + "!kvLog.txt"));
}

// Closing the main window stops silent saving: pending changes are asked about
// even when the catalogue saves automatically, and the stored setting stays.
TEST_F(StartUpTest, ClosingTheMainWindowAsksInsteadOfSavingSilently) {
    fs::create_directories(ProgramDataFolder());
    MakeCatalogue(DefaultDatabase());
    SetSettingsColumn(DefaultDatabase(), "AutoSave", "1");
    StartProgram();
    ASSERT_EQ(App().settings.AutoSave, 1);

    Driver driver;
    ASSERT_TRUE(driver.pick(kMainForm, mainid::kTabs, 1));  // the detail page
    ASSERT_TRUE(driver.type(kMainForm, mainid::kVersion, "2.0"));
    ASSERT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved), 1);
    Dialogs().expectMessage("Save Changes First", "Do you want to Save changes first?", 0);

    ASSERT_TRUE(driver.closeWindow(kMainForm));

    EXPECT_EQ(App().settings.AutoSave, 0);
    EXPECT_FALSE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(slSelStr("SELECT COUNT(*) FROM licenses"), "0");
    EXPECT_EQ(SettingsColumn("AutoSave"), "1") << "the stored setting is unchanged";
}

}  // namespace
