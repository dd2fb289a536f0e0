// Switching the main window to another catalogue or to a new one from the File
// menu: the dialogs, the files refused, what is remembered and what is shown.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/app_context.h"
#include "base/ini_file.h"
#include "catalogue/main_window.h"
#include "catalogue/open_database.h"
#include "db/engine/sl.h"
#include "shell/program_reset.h"
#include "support/driver.h"
#include "support/program_fixture.h"
#include "ui/ez.h"

namespace fs = std::filesystem;

namespace {

// Menu command ids sent to the main window for opening an existing catalogue and for creating a
// new one.
constexpr int kOpenMenu = 9005;
constexpr int kNewMenu = 9010;

// Reads through whatever catalogue is open at the moment of the call. The table name is pasted
// into the SQL unquoted, so it must be a plain name.
std::string Count(const std::string& table) {
    return slSelStr("SELECT count(*) FROM " + table);
}

std::vector<std::string> ComboItems(int id) {
    std::vector<std::string> items;
    for (int i = 0; i < EZ_GETITEMCOUNT(kMainForm, id); ++i) {
        items.push_back(EZ_GETITEMTEXT(kMainForm, id, i));
    }
    return items;
}

// Reads column 0 of every list row and sorts the titles, so comparisons do not depend on the order
// the list shows.
std::vector<std::string> ListedTitles() {
    std::vector<std::string> titles;
    for (int r = 0; r < EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList); ++r) {
        titles.push_back(EZ_LVGETCELL(kMainForm, mainid::kLicenceList, r, 0));
    }
    std::sort(titles.begin(), titles.end());
    return titles;
}

bool Contains(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Two catalogues: "First" (open at start, one licence, its own category) and
// "Other" (two licences, another category). Tests make further files before
// starting the program, while the engine is free.
class CatalogueSwitchTest : public ProgramTest {
  protected:
    // Both catalogues are built and closed before the program starts, while the engine is free.
    // The kv.ini entry [LASTDB] DB= is what makes the start open first_.
    void SetUp() override {
        ProgramTest::SetUp();
        first_ = Root() + "first/First.db3";
        other_ = Root() + "other/Other.db3";
        MakeFilledCatalogue(first_, {"INSERT INTO Categories (Description) VALUES ('First Only')",
                                     "INSERT INTO licenses (title, version, CategoryID) VALUES "
                                     "('First Product', '1.0', '6')"});
        // Other gets a category and a key type the first catalogue lacks, plus a system row with
        // AutoSave 1 and ShowTips 0, so that tests can tell which combo items and settings came
        // from which catalogue.
        MakeFilledCatalogue(other_, {"INSERT INTO Categories (Description) VALUES ('Zeta Tools')",
                                     "INSERT INTO KeyCodeTypes (KeyType_Description) VALUES "
                                     "('Licence Token')",
                                     "INSERT INTO licenses (title, CategoryID) VALUES ('Other A', "
                                     "'6')",
                                     "INSERT INTO licenses (title, CategoryID) VALUES ('Other B', "
                                     "'2')",
                                     "UPDATE system SET AutoSave = '1', ShowTips = '0'"});
        WriteFile(ProgramFolder() + "kv.ini", "[LASTDB]\nDB=" + first_ + "\n");
    }

    // Write permission is given back before the base TearDown runs, so that the contents of
    // folders left at 0555 can still be removed.
    void TearDown() override {
        for (const auto& folder : readOnlyFolders_) {
            chmod(folder.c_str(), 0755);
        }
        ProgramTest::TearDown();
    }

    // Every test that calls this first asserts the starting state: the first catalogue is open and
    // its single licence is listed.
    void Start() {
        StartProgram();
        ASSERT_TRUE(EZ_ISFORM(kMainForm));
        ASSERT_EQ(App().currentDatabase, first_);
        ASSERT_EQ(ListedTitles(), std::vector<std::string>{"First Product"});
    }

    // Creates the parent folders, builds the catalogue, then runs each statement. A failing
    // statement is reported together with the engine's error, and the remaining statements still
    // run. The closing slClose leaves the engine free for the program.
    static void MakeFilledCatalogue(const std::string& path,
                                    const std::vector<std::string>& statements) {
        fs::create_directories(fs::path(path).parent_path());
        MakeCatalogue(path);
        ASSERT_EQ(slOpen(path, "E"), 0);
        for (const auto& statement : statements) {
            EXPECT_EQ(slExe(statement, "E"), 0) << statement << ": " << slGetError();
        }
        slClose();
    }

    // Mode 0555 removes write permission. The folder is remembered so that TearDown can restore
    // it.
    void MakeReadOnly(const std::string& folder) {
        chmod(folder.c_str(), 0555);
        readOnlyFolders_.push_back(folder);
    }

    // Both read from the program's settings file and yield "" when the key is absent.
    std::string LastDb() const { return IniRead(App().settingsFile, "LASTDB", "DB", ""); }
    std::string LastDate() const { return IniRead(App().settingsFile, "LASTDATE", "DB", ""); }

    // The first catalogue is open again and shown as before.
    void ExpectFirstStillOpen() {
        EXPECT_TRUE(slIsOpen());
        EXPECT_EQ(App().currentDatabase, first_);
        // Reading a row through the live connection shows that the engine is connected to the
        // first catalogue again, not only that its path is recorded.
        EXPECT_EQ(slSelStr("SELECT title FROM licenses"), "First Product");
        EXPECT_EQ(ListedTitles(), std::vector<std::string>{"First Product"});
        // Field 3 of the status bar shows "DB: " followed by the file name only.
        EXPECT_EQ(user.statusText(kMainForm, mainid::kStatusBar, 3), "DB: First.db3");
        EXPECT_EQ(LastDb(), first_);
    }

    std::string first_;
    std::string other_;
    std::vector<std::string> readOnlyFolders_;
    Driver user;
};

TEST_F(CatalogueSwitchTest, NoCatalogueOpenIsRefusedWithAMessage) {
    Start();
    // While a catalogue path is recorded, the check passes silently with 0.
    EXPECT_EQ(RequireOpenDatabase(), 0);
    EXPECT_TRUE(Dialogs().raised().empty());
    // Only the recorded path is cleared and the connection stays open, so the check goes by the
    // path.
    App().currentDatabase.clear();
    Dialogs().expectMessage("No Database Open", "There is no database open!", 1);
    EXPECT_EQ(RequireOpenDatabase(), -1);
}

TEST_F(CatalogueSwitchTest, OpeningAnotherCatalogueShowsItAndRemembersIt) {
    Start();
    ASSERT_TRUE(user.pick(kMainForm, mainid::kTabs, 1));
    // These two slots stand in for a pending edit, so the guard question comes before the file
    // dialog.
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 1);
    EZ_SETUSERDATA(kMainForm, mainslot::kShownRecord, 1);

    Dialogs().expectMessage("Save Changes First", 0);  // No: the change is dropped
    Dialogs().expectOpenFile(other_);
    ASSERT_TRUE(user.menu(kMainForm, kOpenMenu));

    // Two dialogs are raised: the guard first, then the open dialog, which starts in the current
    // catalogue's folder.
    ASSERT_EQ(Dialogs().raised().size(), 2u);
    const DialogRecord& dialog = Dialogs().raised()[1];
    EXPECT_EQ(dialog.title, "Open an Existing Database");
    EXPECT_EQ(dialog.folder, Root() + "first/");
    EXPECT_EQ(dialog.filter, "SQLite Database|*.db*");

    EXPECT_EQ(App().currentDatabase, other_);
    EXPECT_EQ(App().dataFolder, Root() + "other/");
    EXPECT_EQ(LastDb(), other_);
    EXPECT_EQ(LastDate(), "20140831");
    EXPECT_EQ(user.statusText(kMainForm, mainid::kStatusBar, 3), "DB: Other.db3");
    EXPECT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved), 0);
    EXPECT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord), 0);
    EXPECT_EQ(EZ_GETTAB(kMainForm, mainid::kTabs), 1);
    EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"Other A", "Other B"}));
    EXPECT_EQ(App().settings.AutoSave, 1) << "the settings row is reloaded";
    EXPECT_EQ(App().settings.ShowTips, 1) << "but not the tips setting";

    // The combos are refilled from the new catalogue and the filter is reset to {All}. Each key
    // type box holds six items, one of them the type added to Other.
    const auto filter = ComboItems(mainid::kCategoryFilter);
    EXPECT_TRUE(Contains(filter, "Zeta Tools"));
    EXPECT_FALSE(Contains(filter, "First Only"));
    EXPECT_EQ(user.text(kMainForm, mainid::kCategoryFilter), "{All}");
    EXPECT_TRUE(Contains(ComboItems(mainid::kCategory), "Zeta Tools"));
    EXPECT_FALSE(Contains(ComboItems(mainid::kCategory), "First Only"));
    for (int box : {mainid::kKeyType1, mainid::kKeyType2, mainid::kKeyType3}) {
        EXPECT_EQ(ComboItems(box).size(), 6u) << box;
        EXPECT_TRUE(Contains(ComboItems(box), "Licence Token")) << box;
    }
}

TEST_F(CatalogueSwitchTest, TheNextStartOpensTheCatalogueOpenedLast) {
    Start();
    Dialogs().expectOpenFile(other_);
    ASSERT_TRUE(user.menu(kMainForm, kOpenMenu));
    ASSERT_EQ(App().currentDatabase, other_);

    // This sequence imitates a restart: the UI, the connection and the program state are all reset
    // before the second StartProgram. The only thing carried over is the settings file the open
    // wrote.
    EZ_RESET();
    slClose();
    ResetProgramState();
    EZ_SETAPPPATH(ProgramFolder());
    StartProgram();
    EXPECT_EQ(App().currentDatabase, other_);
    EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"Other A", "Other B"}));
}

TEST_F(CatalogueSwitchTest, TheFilterStartsOverAfterAnOpen) {
    Start();
    // The index is greater than 0, so picking it leaves the {All} entry and narrows the list to
    // one category.
    const int firstOnly = EZ_FINDITEM(kMainForm, mainid::kCategoryFilter, "First Only");
    ASSERT_GT(firstOnly, 0);
    ASSERT_TRUE(user.pick(kMainForm, mainid::kCategoryFilter, firstOnly));

    Dialogs().expectOpenFile(other_);
    ASSERT_TRUE(user.menu(kMainForm, kOpenMenu));
    // The saved filter index is reset to 0, so leaving and re-entering the list cannot bring back
    // the old catalogue's category.
    EXPECT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kFilterIndex), 0);

    // Back from the detail page the list shows what it showed before.
    ASSERT_TRUE(user.pick(kMainForm, mainid::kTabs, 1));
    ASSERT_TRUE(user.pick(kMainForm, mainid::kTabs, 0));
    EXPECT_EQ(user.text(kMainForm, mainid::kCategoryFilter), "{All}");
    EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"Other A", "Other B"}));
}

TEST_F(CatalogueSwitchTest, CancellingTheOpenDialogChangesNothing) {
    Start();
    ASSERT_TRUE(user.rowClick(kMainForm, mainid::kLicenceList, 0));
    const long long shown = EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord);
    ASSERT_GT(shown, 0);
    ASSERT_TRUE(user.pick(kMainForm, mainid::kTabs, 1));

    // With dbFolder set, the open dialog starts there instead of in the open catalogue's folder.
    App().settings.dbFolder = Root() + "other/";

    // An empty file name stands for a cancelled dialog.
    Dialogs().expectOpenFile("");
    ASSERT_TRUE(user.menu(kMainForm, kOpenMenu));
    EXPECT_EQ(Dialogs().raised().back().folder, Root() + "other/") << "the catalogue's folder";
    EXPECT_EQ(EZ_GETTAB(kMainForm, mainid::kTabs), 2);
    EXPECT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord), shown);
    ExpectFirstStillOpen();
}

// Files that are not catalogues, each refused with its message before the
// dialog comes back; giving up then leaves the first catalogue open, unharmed.
TEST_F(CatalogueSwitchTest, FilesThatAreNotCataloguesAreRefused) {
    const std::string bad = Root() + "bad/";
    fs::create_directories(bad);
    // The refused files are a plain text file, a catalogue-engine file with one unrelated table,
    // and five catalogues each missing one of the required tables. Each one is refused with its
    // own message.
    WriteFile(bad + "notes.db", "This is a plain text file, not a database.\n");
    ASSERT_EQ(slOpen(bad + "empty.db3", "C"), 0);
    ASSERT_EQ(slExe("CREATE TABLE other_things (a text)", "E"), 0);
    slClose();
    const char* required[] = {"Categories", "KeyCodeTypes", "PayCodeTypes", "licenses", "system"};
    for (const char* table : required) {
        MakeFilledCatalogue(bad + "without_" + table + ".db3",
                            {std::string("DROP TABLE ") + table});
    }
    Start();
    // The whole first file is read as bytes, so any write to it, even one that leaves the rows the
    // same, fails the final comparison.
    const std::string before = ReadFile(first_);

    Dialogs().expectOpenFile(bad + "notes.db");
    Dialogs().expectMessage("Unable to Open Database", "file is not a database", 1);
    Dialogs().expectOpenFile(bad + "empty.db3");
    Dialogs().expectMessage("Incorrect File Type",
                            "This database does not contain the proper tables", 1);
    for (const char* table : required) {
        Dialogs().expectOpenFile(bad + "without_" + table + ".db3");
        Dialogs().expectMessage("Incorrect File Type",
                                "This database does not contain the proper tables", 1);
    }
    Dialogs().expectOpenFile("");
    ASSERT_TRUE(user.menu(kMainForm, kOpenMenu));

    EXPECT_EQ(Dialogs().pending(), 0u);
    // Every refusal is shown on the main form with a single Okay button and the '!' icon.
    for (const auto& shown : Dialogs().raisedOf(DialogKind::Message)) {
        EXPECT_EQ(shown.form, kMainForm);
        EXPECT_EQ(shown.buttons, "Okay");
        EXPECT_EQ(shown.icon, '!');
    }
    ExpectFirstStillOpen();
    EXPECT_EQ(user.text(kMainForm, mainid::kCategoryFilter), "{All}");
    EXPECT_EQ(ReadFile(first_), before) << "the first catalogue must not change";
    EXPECT_EQ(ReadFile(bad + "notes.db"), "This is a plain text file, not a database.\n");
}

TEST_F(CatalogueSwitchTest, ARefusedFileThenAGoodOne) {
    WriteFile(Root() + "notes.db", "plain text");
    Start();
    Dialogs().expectOpenFile(Root() + "notes.db");
    Dialogs().expectMessage("Unable to Open Database", 1);
    Dialogs().expectOpenFile(other_);
    ASSERT_TRUE(user.menu(kMainForm, kOpenMenu));
    EXPECT_EQ(App().currentDatabase, other_);
    EXPECT_EQ(LastDb(), other_);
    EXPECT_EQ(ListedTitles(), (std::vector<std::string>{"Other A", "Other B"}));
}

// With no system row to load, the open succeeds but the cached settings stay as they were.
TEST_F(CatalogueSwitchTest, ACatalogueWithoutSettingsRowKeepsTheCachedSettings) {
    const std::string path = Root() + "other/No Settings.db3";
    MakeFilledCatalogue(path, {"DELETE FROM system"});
    Start();
    App().settings.AutoSave = 7;
    App().settings.Dflt_Name = "cached";
    Dialogs().expectOpenFile(path);
    ASSERT_TRUE(user.menu(kMainForm, kOpenMenu));
    EXPECT_EQ(App().currentDatabase, path);
    EXPECT_EQ(App().settings.AutoSave, 7);
    EXPECT_EQ(App().settings.Dflt_Name, "cached");
}

// Catalogues whose paths hold quotes or letters beyond ASCII, and one without
// the two optional tables, open like any other.
TEST_F(CatalogueSwitchTest, UnusualCataloguesOpen) {
    // The paths include single and double quotes and letters beyond ASCII. The third catalogue
    // drops Devices and tips, the two tables that are not required.
    const std::string inside = "INSERT INTO licenses (title, CategoryID) VALUES ('Inside', '2')";
    const std::vector<std::string> paths = {
        Root() + "O'Brien's \"best\"/it's.db3",
        Root() + "Grüße 数据/Catalogue ÄÖÜ.db3",
        Root() + "plain/without optional tables.db3",
    };
    MakeFilledCatalogue(paths[0], {inside});
    MakeFilledCatalogue(paths[1], {inside});
    MakeFilledCatalogue(paths[2], {inside, "DROP TABLE Devices", "DROP TABLE tips"});
    Start();

    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        Dialogs().expectOpenFile(path);
        ASSERT_TRUE(user.menu(kMainForm, kOpenMenu));
        EXPECT_EQ(Dialogs().pending(), 0u);
        EXPECT_EQ(App().currentDatabase, path);
        EXPECT_EQ(LastDb(), path);
        EXPECT_EQ(user.statusText(kMainForm, mainid::kStatusBar, 3),
                  "DB: " + fs::path(path).filename().string());
        EXPECT_EQ(ListedTitles(), std::vector<std::string>{"Inside"});
        // The data folder is the catalogue's parent folder with a trailing "/".
        EXPECT_EQ(App().dataFolder, fs::path(path).parent_path().string() + "/");
    }
    EXPECT_EQ(Dialogs().raisedOf(DialogKind::Message).size(), 0u);
}

// Examples: "new/Fresh" gets ".db3" added, while "new/Named.db", which already has an extension,
// is used as typed.
struct NewName {
    const char* typed;    // below the test's folder
    const char* created;  // the file the program makes
};

TEST_F(CatalogueSwitchTest, NewCatalogueGetsTheDefaultRows) {
    const NewName names[] = {
        {"new/Fresh", "new/Fresh.db3"},
        {"new/Named.db", "new/Named.db"},
        {"new/O'Brien \"x\"", "new/O'Brien \"x\".db3"},
        {"Grüße 数据/Neu", "Grüße 数据/Neu.db3"},
    };
    Start();
    for (const auto& name : names) {
        SCOPED_TRACE(name.typed);
        const std::string typed = Root() + name.typed;
        const std::string created = Root() + name.created;
        fs::create_directories(fs::path(typed).parent_path());
        // The dialog must start in the data folder as it was before this pass, which is the folder
        // of the catalogue created by the previous pass.
        const std::string startFolder = App().dataFolder;

        Dialogs().expectSaveFile(typed);
        ASSERT_TRUE(user.menu(kMainForm, kNewMenu));

        const DialogRecord& dialog = Dialogs().raised().back();
        EXPECT_EQ(dialog.title, "Create New Database");
        EXPECT_EQ(dialog.folder, startFolder);
        EXPECT_EQ(dialog.filter, "SQLite Database|*.db*");
        EXPECT_EQ(dialog.defaultExtension, ".db3");

        EXPECT_TRUE(fs::exists(created));
        EXPECT_EQ(App().currentDatabase, created);
        EXPECT_EQ(App().dataFolder, fs::path(created).parent_path().string() + "/");
        EXPECT_EQ(LastDb(), created);
        EXPECT_EQ(user.statusText(kMainForm, mainid::kStatusBar, 3),
                  "DB: " + fs::path(created).filename().string());

        // A new catalogue gets 5 key types, 5 pay types, 5 categories, 6 tips, one system row and
        // no licences.
        EXPECT_EQ(Count("KeyCodeTypes"), "5");
        EXPECT_EQ(Count("PayCodeTypes"), "5");
        EXPECT_EQ(Count("Categories"), "5");
        EXPECT_EQ(Count("tips"), "6");
        EXPECT_EQ(Count("system"), "1");
        EXPECT_EQ(Count("licenses"), "0");
        EXPECT_EQ(slSelStr("SELECT Description FROM Categories WHERE Category_ID = 1"),
                  "Undefined");
        EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList), 0);
        // Six filter items for five categories, so the filter holds one entry beyond the
        // categories.
        EXPECT_EQ(ComboItems(mainid::kCategoryFilter).size(), 6u);
        EXPECT_EQ(ComboItems(mainid::kKeyType1).size(), 5u);
        EXPECT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved), 0);
        EXPECT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord), 0);
    }
    EXPECT_EQ(Dialogs().raisedOf(DialogKind::Message).size(), 0u);
}

// Saving over other_ replaces its contents: its licences, its extra category and its extra key
// type are all gone.
TEST_F(CatalogueSwitchTest, NewCatalogueReplacesAnExistingFile) {
    Start();
    Dialogs().expectSaveFile(other_);
    ASSERT_TRUE(user.menu(kMainForm, kNewMenu));
    EXPECT_EQ(App().currentDatabase, other_);
    EXPECT_EQ(Count("licenses"), "0");
    EXPECT_EQ(slSelStr("SELECT count(*) FROM Categories WHERE Description = 'Zeta Tools'"), "0");
    EXPECT_EQ(Count("KeyCodeTypes"), "5");
    EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList), 0);
    EXPECT_FALSE(Contains(ComboItems(mainid::kCategoryFilter), "Zeta Tools"));
    EXPECT_FALSE(Contains(ComboItems(mainid::kKeyType1), "Licence Token"));
}

// A name the program cannot use is refused and the dialog comes back; giving up
// then leaves the first catalogue open.
TEST_F(CatalogueSwitchTest, NamesThatCannotBeUsedAreRefused) {
    // A folder bearing a catalogue's name cannot be deleted and replaced, so it is refused. Its
    // contents must stay untouched.
    const std::string folderNamed = Root() + "other/Busy.db3";
    fs::create_directories(folderNamed);
    WriteFile(folderNamed + "/inside.txt", "kept");
    const bool protectable = geteuid() != 0;  // write protection does not hold for root
    // With the folder read-only, other_ cannot be deleted, so choosing it as the new name is
    // refused as well.
    if (protectable) {
        MakeReadOnly(Root() + "other");
    }
    Start();
    const std::string before = ReadFile(other_);

    // A file in a folder that does not exist is refused as invalid, and no folder is created for
    // it.
    Dialogs().expectSaveFile(Root() + "no such folder/New");
    Dialogs().expectMessage("Invalid Database File", 1);
    Dialogs().expectSaveFile(folderNamed);
    Dialogs().expectMessage("Cannot Delete Selected File", 1);
    if (protectable) {
        Dialogs().expectSaveFile(other_);
        Dialogs().expectMessage("Cannot Delete Selected File", 1);
    }
    Dialogs().expectSaveFile("");
    ASSERT_TRUE(user.menu(kMainForm, kNewMenu));

    EXPECT_EQ(Dialogs().pending(), 0u);
    for (const auto& shown : Dialogs().raisedOf(DialogKind::Message)) {
        EXPECT_EQ(shown.form, kMainForm);
        EXPECT_EQ(shown.buttons, "Okay");
        EXPECT_FALSE(shown.text.empty()) << "the system's reason is shown";
    }
    EXPECT_FALSE(fs::exists(Root() + "no such folder"));
    EXPECT_EQ(ReadFile(folderNamed + "/inside.txt"), "kept");
    EXPECT_EQ(ReadFile(other_), before);
    ExpectFirstStillOpen();
}

TEST_F(CatalogueSwitchTest, CancellingTheNewDialogKeepsTheCatalogue) {
    Start();
    // Counting the folder's entries before and after shows that a cancelled New leaves no file
    // behind.
    const auto entries =
        std::distance(fs::directory_iterator(Root() + "first"), fs::directory_iterator());
    Dialogs().expectSaveFile("");
    ASSERT_TRUE(user.menu(kMainForm, kNewMenu));
    ExpectFirstStillOpen();
    EXPECT_EQ(std::distance(fs::directory_iterator(Root() + "first"), fs::directory_iterator()),
              entries);
}

}  // namespace

namespace {
// A catalogue switch with an edited record on the pages: the guard comes
// first, and nothing of the previous record reaches the other catalogue.
class SwitchWithEditsTest : public CatalogueSwitchTest {
  protected:
    // Each test begins with an unsaved edit: the first licence is open and its version is typed as
    // 2.0.
    void SetUp() override {
        CatalogueSwitchTest::SetUp();
        Start();
        ASSERT_TRUE(user.rowClick(kMainForm, mainid::kLicenceList, 0));
        ASSERT_EQ(user.text(kMainForm, mainid::kTitle), "First Product");
        ASSERT_TRUE(user.type(kMainForm, mainid::kVersion, "2.0"));
        ASSERT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved), 1);
    }
    // The sl calls work on one connection at a time. To read the first catalogue, the current one
    // is closed, the first is opened and read, and then the current one is opened again.
    std::string FirstVersion() {
        // The first catalogue is read through its own connection.
        const std::string open = App().currentDatabase;
        if (open == first_) {
            return slSelStr("SELECT version FROM licenses WHERE title = 'First Product'");
        }
        slClose();
        slOpen(first_, "E");
        const std::string version =
            slSelStr("SELECT version FROM licenses WHERE title = 'First Product'");
        slClose();
        slOpen(open, "E");
        return version;
    }
};

TEST_F(SwitchWithEditsTest, EscapeAtTheQuestionKeepsTheCatalogueAndTheEdits) {
    for (int menu : {kOpenMenu, kNewMenu}) {
        // Answer -1 (Escape) at the guard cancels the whole switch. This is checked for both Open
        // and New.
        Dialogs().expectMessage("Save Changes First", -1);
        ASSERT_TRUE(user.menu(kMainForm, menu));
        EXPECT_EQ(Dialogs().pending(), 0u) << "no file dialog after Escape";
        ExpectFirstStillOpen();
        EXPECT_EQ(user.text(kMainForm, mainid::kVersion), "2.0");
        EXPECT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved), 1);
    }
}

TEST_F(SwitchWithEditsTest, YesSavesIntoTheFirstCatalogueBeforeTheSwitch) {
    Dialogs().expectMessage("Save Changes First", 1);
    Dialogs().expectOpenFile(other_);
    ASSERT_TRUE(user.menu(kMainForm, kOpenMenu));
    EXPECT_EQ(App().currentDatabase, other_);
    EXPECT_EQ(FirstVersion(), "2.0");
}

// The impossible date makes the save stop with its own message, which abandons the switch with the
// edit kept.
TEST_F(SwitchWithEditsTest, ARefusedSaveKeepsTheFirstCatalogueOpen) {
    ASSERT_TRUE(user.type(kMainForm, mainid::kPurchaseDate, "13/45/2014"));
    Dialogs().expectMessage("Save Changes First", 1);
    Dialogs().expectMessage("Invalid Date Entered", 1);
    ASSERT_TRUE(user.menu(kMainForm, kOpenMenu));
    EXPECT_EQ(Dialogs().pending(), 0u);
    ExpectFirstStillOpen();
    EXPECT_EQ(user.text(kMainForm, mainid::kVersion), "2.0");
}

TEST_F(SwitchWithEditsTest, TheOtherCatalogueStartsWithEmptyPages) {
    const std::string created = Root() + "new/New.db3";
    fs::create_directories(Root() + "new");
    for (int menu : {kNewMenu, kOpenMenu}) {
        SCOPED_TRACE(menu);
        // The guard is only expected while the unsaved flag is set. After the first switch it is
        // 0, so the second pass raises no guard.
        if (EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved) != 0) {
            Dialogs().expectMessage("Save Changes First", 0);
        }
        if (menu == kOpenMenu) {
            Dialogs().expectOpenFile(other_);
        } else {
            Dialogs().expectSaveFile(created);
        }
        ASSERT_TRUE(user.menu(kMainForm, menu));
        ASSERT_EQ(App().currentDatabase, menu == kOpenMenu ? other_ : created);
        EXPECT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord), 0);
        for (int id : {mainid::kTitle, mainid::kVersion, mainid::kNotes, mainid::kNotesTitle}) {
            EXPECT_EQ(user.text(kMainForm, id), "") << id;
        }
    }
    // An edit now is a new record: Save asks for its title, and a cancelled
    // question stores nothing in the other catalogue.
    ASSERT_TRUE(user.pick(kMainForm, mainid::kTabs, 1));
    ASSERT_TRUE(user.type(kMainForm, mainid::kVersion, "9.9"));
    Dialogs().expectInputCancel();
    ASSERT_TRUE(user.toolbar(kMainForm, mainid::kToolbar + 3));
    // Other was built with two licences, so a count of 2 means nothing was added, and none of the
    // first catalogue's record was carried over.
    EXPECT_EQ(slSelStr("SELECT count(*) FROM licenses"), "2");
    EXPECT_EQ(slSelStr("SELECT count(*) FROM licenses WHERE title = 'First Product'"), "0");
    EXPECT_EQ(Dialogs().pending(), 0u);
}
}  // namespace
