// The main window as the user meets it: its controls page by page, the menus and
// toolbar, the tooltips, the tabs, the status bar and leaving the program.
#include <map>
#include <string>
#include <vector>

#include "base/app_context.h"
#include "catalogue/licence_list.h"
#include "catalogue/main_window.h"
#include "db/engine/sl.h"
#include "support/driver.h"
#include "support/program_fixture.h"
#include "ui/ez.h"

namespace {

// One row of the control table: the control's id, the page it sits on, and the class name the form
// reports for it. Pages 1 to 3 match the three tabs, so page 4 is never shown by any tab.
struct ControlCase {
    int id;
    int layer;  // 0 = always shown
    const char* className;
};

// Every control of the window with the page it belongs to and its kind.
const ControlCase kControls[] = {
    // The list page.
    {100, 1, "COMBOBOX"},
    {105, 1, "TEXT"},
    {110, 1, "BUTTON"},
    {112, 1, "BUTTON"},
    {115, 1, "LISTVIEW"},
    {132, 1, "TEXT"},
    {120, 1, "LABEL"},
    {125, 1, "LABEL"},
    {130, 1, "SHAPE"},
    // The detail page.
    {137, 2, "TEXT"},
    {145, 2, "TEXT"},
    {150, 2, "COMBOBOX"},
    {155, 2, "TEXT"},
    {160, 2, "BUTTON"},
    {165, 2, "BUTTON"},
    {170, 2, "BUTTON"},
    {175, 2, "TEXT"},
    {180, 2, "BUTTON"},
    {185, 2, "COMBOBOX"},
    {190, 2, "TEXT"},
    {195, 2, "BUTTON"},
    {200, 2, "COMBOBOX"},
    {205, 2, "TEXT"},
    {210, 2, "BUTTON"},
    {215, 2, "COMBOBOX"},
    {220, 2, "TEXT"},
    {225, 2, "BUTTON"},
    {230, 2, "TEXT"},
    {235, 2, "TEXT"},
    {240, 2, "TEXT"},
    {245, 2, "COMBOBOX"},
    {250, 2, "TEXT"},
    {255, 2, "TEXT"},
    {256, 2, "BUTTON"},
    {260, 2, "BUTTON"},
    {265, 2, "DATETIME"},
    {270, 2, "TEXT"},
    {275, 2, "BUTTON"},
    {280, 2, "TEXT"},
    {285, 2, "BUTTON"},
    {290, 2, "BUTTON"},
    {295, 2, "BUTTON"},
    {300, 2, "TEXT"},
    {305, 2, "LABEL"},
    {310, 2, "LABEL"},
    {315, 2, "LABEL"},
    {320, 2, "LABEL"},
    {325, 2, "LABEL"},
    {330, 2, "LABEL"},
    {335, 2, "LABEL"},
    {340, 2, "LABEL"},
    {345, 2, "LABEL"},
    {350, 2, "LABEL"},
    {355, 2, "LABEL"},
    {360, 2, "LABEL"},
    {365, 2, "LABEL"},
    {370, 2, "LABEL"},
    {375, 2, "LABEL"},
    {380, 2, "LABEL"},
    {385, 2, "FRAME"},
    {390, 2, "FRAME"},
    {395, 2, "FRAME"},
    {400, 2, "FRAME"},
    // The notes page.
    {410, 3, "RICHTEXT"},
    {412, 3, "TOOLBAR"},
    {416, 3, "TEXT"},
    // The asset page, which no tab shows.
    {420, 4, "LISTVIEW"},
    {425, 4, "TEXT"},
    {430, 4, "COMBOBOX"},
    {435, 4, "COMBOBOX"},
    {440, 4, "TEXT"},
    {445, 4, "DATETIME"},
    {450, 4, "BUTTON"},
    {455, 4, "BUTTON"},
    {460, 4, "BUTTON"},
    {465, 4, "TEXT"},
    {470, 4, "TEXT"},
    {475, 4, "TEXT"},
    {480, 4, "TEXT"},
    {485, 4, "SHAPE"},
    {490, 4, "LABEL"},
    {495, 4, "LABEL"},
    {500, 4, "LABEL"},
    // Always there.
    {505, 0, "TAB"},
    {50, 0, "TOOLBAR"},
    {515, 0, "STATUSBAR"},
};

// Walks the form's control list, which is 1-based, between EZ_STARTCLIST and EZ_ENDCLIST, so the
// start and end calls must bracket every read. The result maps id to class. If an id appears
// twice, the later entry overwrites the earlier one.
std::map<int, std::string> ControlClasses(const std::string& form) {
    std::map<int, std::string> classes;
    EZ_STARTCLIST(form);
    for (int i = 1; i <= EZ_GETCLISTCOUNT(); ++i) {
        classes[EZ_GETCLISTID(i)] = EZ_GETCLISTCLASS(i);
    }
    EZ_ENDCLIST();
    return classes;
}

// Counts straight from the open catalogue, not from the list view. std::stoll throws if the query
// gives back no digits.
long long LicenceCount() {
    return std::stoll(slSelStr("SELECT count(*) FROM licenses"));
}

// Reads the version as stored, so a test can tell a saved change from an edit that is still only
// in the window.
std::string StoredVersion(long long swid) {
    return slSelStr("SELECT version FROM licenses WHERE SWID = " + std::to_string(swid));
}

// Each test begins with the program started and the main form loaded; SetUp stops the test if the
// window is missing.
class MainWindowTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        StartProgram();
        ASSERT_TRUE(EZ_ISFORM(kMainForm));
    }

    // A licence in the open catalogue, shown in the list; returns its SWID.
    long long AddLicence(const std::string& title, const std::string& categoryId) {
        // The version is always '1.0' and the code is "KEY-" plus the title. The tests that check
        // StoredVersion against "1.0" rely on that fixed version.
        EXPECT_EQ(slExe("INSERT INTO licenses (title, version, CategoryID, RegKey) VALUES ('" +
                            title + "', '1.0', '" + categoryId + "', 'KEY-" + title + "')",
                        "E"),
                  0)
            << slGetError();
        // The insert id is taken before FillLicenceList runs its own queries.
        const long long swid = slGetInsertID();
        // Refilling the list makes the new row visible, so tests can click it as row 0.
        FillLicenceList();
        return swid;
    }

    // Gives the clicks, typing and picks of a user to the forms.
    Driver user;
};

// Only the controls in the table are checked, so controls the table does not list do not fail the
// test. The created slot must hold 99 once the window is built.
TEST_F(MainWindowTest, EveryControlExistsWithItsKind) {
    const auto classes = ControlClasses(kMainForm);
    for (const auto& c : kControls) {
        const auto found = classes.find(c.id);
        ASSERT_NE(found, classes.end()) << "control " << c.id << " is missing";
        EXPECT_EQ(found->second, c.className) << "control " << c.id;
    }
    EXPECT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kCreated), 99);
}

TEST_F(MainWindowTest, StatusBarNamesTheCatalogueOnceLoaded) {
    // Status bar panel 3 carries the catalogue's file name only; the full path is shown by the
    // double-click test below.
    EXPECT_EQ(user.statusText(kMainForm, mainid::kStatusBar, 3), "DB: Korvane.db3");
    EXPECT_EQ(EZ_GETTEXT(kMainForm, 0), "Korvane v1.8");
    EXPECT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved), 0);
    EXPECT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord), 0);
}

// Tabs are picked by a 0-based index, while EZ_GETTAB reports them 1-based. For example, picking
// index 1 must report tab 2 and show only layer 0 and layer 2 controls. Layer 4 controls stay
// hidden on every tab.
TEST_F(MainWindowTest, EachTabShowsItsOwnPageOnly) {
    for (int tab = 1; tab <= 3; ++tab) {
        ASSERT_TRUE(user.pick(kMainForm, mainid::kTabs, tab - 1));
        EXPECT_EQ(EZ_GETTAB(kMainForm, mainid::kTabs), tab);
        for (const auto& c : kControls) {
            const bool shown = c.layer == 0 || c.layer == tab;
            EXPECT_EQ(EZ_ISVISIBLE(kMainForm, c.id), shown)
                << "control " << c.id << " of page " << c.layer << " on tab " << tab;
        }
    }
}

TEST_F(MainWindowTest, NotesTabGivesTheFocusToTheNotes) {
    // Index 2 is the third tab, the notes page.
    ASSERT_TRUE(user.pick(kMainForm, mainid::kTabs, 2));
    EXPECT_EQ(EZ_GETFOCUS(kMainForm), mainid::kNotes);
}

// The filter is chosen, then on the detail tab the box is set to entry 0 by hand while the slot
// keeps the chosen index. Returning to the list tab must therefore restore the choice from the
// slot, not from what the box shows, and refilter to the one Games licence.
TEST_F(MainWindowTest, BackOnTheListTabTheChosenCategoryIsRestored) {
    AddLicence("Alpha", "2");  // Games
    AddLicence("Beta", "3");   // Utilities
    const int games = EZ_FINDITEM(kMainForm, mainid::kCategoryFilter, "Games");
    ASSERT_GT(games, 0);
    ASSERT_TRUE(user.pick(kMainForm, mainid::kCategoryFilter, games));
    EXPECT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kFilterIndex), games);
    ASSERT_EQ(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList), 1);

    ASSERT_TRUE(user.pick(kMainForm, mainid::kTabs, 1));
    // The box shows another entry while slot 11 still holds the chosen one.
    EZ_SELECTITEM(kMainForm, mainid::kCategoryFilter, 0);
    EZ_SETUSERDATA(kMainForm, mainslot::kFilterIndex, games);
    ASSERT_TRUE(user.pick(kMainForm, mainid::kTabs, 0));

    EXPECT_EQ(EZ_GETSELECTED(kMainForm, mainid::kCategoryFilter), games);
    EXPECT_EQ(user.text(kMainForm, mainid::kCategoryFilter), "Games");
    // One row, Alpha: the list is filtered again, not just the box relabelled.
    const auto rows = user.listRows(kMainForm, mainid::kLicenceList);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "Alpha");
    // Coming back to the list page also puts the focus on the licence list.
    EXPECT_EQ(EZ_GETFOCUS(kMainForm), mainid::kLicenceList);
}

// An empty expected tip means the control has no tooltip at all.
TEST_F(MainWindowTest, TooltipsOfTheControls) {
    const struct {
        int id;
        const char* tip;
    } cases[] = {
        {100, "Select/Change Category"},
        {150, "Select/Change Category"},
        {185, "Select/Change Category"},
        {200, "Select/Change Category"},
        {215, "Select/Change Category"},
        {112, "Clear Search Text"},
        {137, "For License Tracking"},
        {160, "Click to Browse for Registration File"},
        {180, "Copy Registration code to Clipboard"},
        {195, "Copy this Code to Clipboard"},
        {210, "Copy this Code to Clipboard"},
        {225, "Copy this Code to Clipboard"},
        {256, "Launch Website in Browser"},
        {275, "Launch Website in Browser"},
        {285, "Click to Browse for Install File"},
        {450, "Save Changes"},
        {455, "Insert New Asset Assignment"},
        {460, "Delete Asset Assignment"},
        {515, "Double-Click for Full Name"},
        // Picture buttons say what they do (assistive tools read it as their name).
        {110, "Search"},
        {165, "Open the Registration File"},
        {170, "Remove the Registration File"},
        {290, "Open the Install File"},
        {295, "Remove the Install File"},
        {115, ""},
        {145, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(user.tooltip(kMainForm, c.id), c.tip) << "control " << c.id;
    }
}

// One message box is expected; its text must be the whole path from the app context, under the
// path title.
TEST_F(MainWindowTest, DoubleClickOnTheStatusBarShowsTheFullPath) {
    const std::string path = App().currentDatabase;
    ASSERT_FALSE(path.empty());
    Dialogs().expectMessage("Database Path & Name", path, 1);
    ASSERT_TRUE(user.doubleClick(kMainForm, mainid::kStatusBar));
    ASSERT_EQ(Dialogs().raised().size(), 1u);
    EXPECT_EQ(Dialogs().raised()[0].text, path);
    EXPECT_EQ(Dialogs().raised()[0].title, "Database Path & Name");
}

// Switched on, off and on again, so both directions and a repeated enable are checked.
TEST_F(MainWindowTest, ExpiryCheckBoxSwitchesTheDate) {
    ASSERT_TRUE(user.pick(kMainForm, mainid::kTabs, 1));
    ASSERT_TRUE(user.check(kMainForm, mainid::kExpires, true));
    EXPECT_TRUE(EZ_ISENABLED(kMainForm, mainid::kExpireDate));
    ASSERT_TRUE(user.check(kMainForm, mainid::kExpires, false));
    EXPECT_FALSE(EZ_ISENABLED(kMainForm, mainid::kExpireDate));
    ASSERT_TRUE(user.check(kMainForm, mainid::kExpires, true));
    EXPECT_TRUE(EZ_ISENABLED(kMainForm, mainid::kExpireDate));
}

// A command of the window as the user gives it.
struct Command {
    // Which way to give the command; Give uses the first non-zero of menu, toolbar and event.
    const char* name;
    int menuId;     // or 0
    int toolbarId;  // 51-55, or 0
    int eventId;    // raised directly (a toolbar index the strip has no button for), or 0
};

// A failed ASSERT here returns only from Give, not from the calling test; the test goes on with
// its own checks. The direct path calls the event handler with a click and throwaway value and
// cancel arguments.
void Give(Driver& user, const Command& command) {
    if (command.menuId != 0) {
        ASSERT_TRUE(user.menu(kMainForm, command.menuId));
    } else if (command.toolbarId != 0) {
        ASSERT_TRUE(user.toolbar(kMainForm, command.toolbarId));
    } else {
        int value = 0;
        int cancel = 0;
        MainWindowEvents(command.eventId, EZ_Click, value, cancel);
    }
}

// A licence is shown with an unsaved version edit, then the current catalogue name is cleared.
// Each command must then do nothing but raise the refusal.
TEST_F(MainWindowTest, CommandsThatNeedACatalogueRefuseWithoutOne) {
    const long long swid = AddLicence("Alpha", "2");
    ASSERT_TRUE(user.rowClick(kMainForm, mainid::kLicenceList, 0));
    ASSERT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord), swid);
    ASSERT_TRUE(user.type(kMainForm, mainid::kVersion, "9.9"));
    ASSERT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved), 1);
    App().currentDatabase.clear();

    const Command commands[] = {
        {"Import", 9025, 0, 0},     {"Preferences", 9105, 0, 0}, {"Add", 0, 52, 0},
        {"Save", 0, 53, 0},         {"Delete", 0, 54, 0},        {"Quick Entry", 0, 55, 0},
        {"sixth button", 0, 0, 56},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        // Counting raised dialogs before and after shows that exactly one box, the refusal, came
        // up per command.
        const size_t before = Dialogs().raised().size();
        Dialogs().expectMessage("No Database Open",
                                "There is no database open!|Please Select 'Open' or 'New' from "
                                "the File Menu First",
                                1);
        Give(user, command);
        ASSERT_EQ(Dialogs().raised().size(), before + 1) << "only the refusal is shown";
        const DialogRecord& shown = Dialogs().raised().back();
        EXPECT_EQ(shown.form, kMainForm);
        EXPECT_EQ(shown.buttons, "Okay");
        EXPECT_EQ(shown.icon, 'S');

        // Nothing changed: still one licence, version "1.0" stored, the same record shown and the
        // edit still marked unsaved.
        EXPECT_EQ(LicenceCount(), 1);
        EXPECT_EQ(StoredVersion(swid), "1.0");
        EXPECT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord), swid);
        EXPECT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved), 1);
        // None of the windows these commands would open may appear.
        for (const char* form : {"IMPORT", "PREFERENCES", "QE"}) {
            EXPECT_FALSE(EZ_ISFORM(form)) << form;
        }
    }
}

// File > Sync To Cloud and the toolbar's Sync open the sync window over an
// open catalogue, and refuse as every catalogue command does without one.
TEST_F(MainWindowTest, SyncOpensTheSyncWindowForAnOpenCatalogue) {
    const long long swid = AddLicence("Alpha", "2");
    ASSERT_TRUE(user.rowClick(kMainForm, mainid::kLicenceList, 0));
    const Command sync[] = {{"menu", 9030, 0, 0}, {"toolbar", 0, 51, 0}};
    for (const auto& command : sync) {
        SCOPED_TRACE(command.name);
        // The window is unloaded after each check, so the second command must open it anew.
        Give(user, command);
        EXPECT_TRUE(EZ_ISFORM("CLOUDSYNC"));
        EXPECT_TRUE(Dialogs().raised().empty());
        EXPECT_EQ(EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord), swid);
        EXPECT_EQ(LicenceCount(), 1);
        EZ_UNLOADFORM("CLOUDSYNC");
    }
    // The strip itself is no button.
    Give(user, {"strip", 0, 0, 50});
    EXPECT_FALSE(EZ_ISFORM("CLOUDSYNC"));

    // Without a catalogue, both ways must raise the refusal and leave the sync window closed.
    App().currentDatabase.clear();
    for (const auto& command : sync) {
        SCOPED_TRACE(std::string(command.name) + " without a catalogue");
        Dialogs().expectMessage("No Database Open",
                                "There is no database open!|Please Select 'Open' or 'New' from "
                                "the File Menu First",
                                1);
        Give(user, command);
        EXPECT_FALSE(EZ_ISFORM("CLOUDSYNC"));
    }
}

// Double-click, focus and change events reach the handler for File, Import, Exit, Preferences and
// Help. None may act: no box, no help page, and Exit (9050) must not close the window.
TEST_F(MainWindowTest, MenuCommandsActOnTheClickOnly) {
    for (int msg : {EZ_DClick, EZ_Focus, EZ_Change}) {
        for (int menuId : {9005, 9010, 9025, 9050, 9105, 9205}) {
            int value = 0;
            int cancel = 0;
            MainWindowEvents(menuId, msg, value, cancel);
        }
    }
    EXPECT_TRUE(Dialogs().raised().empty());
    EXPECT_TRUE(Dialogs().helpPages().empty());
    EXPECT_TRUE(EZ_ISFORM(kMainForm));
}

TEST_F(MainWindowTest, FileMenuOpensTheOpenAndNewDialogs) {
    // Both dialogs get an empty answer. The catalogue already open stays open.
    Dialogs().expectOpenFile("");
    ASSERT_TRUE(user.menu(kMainForm, 9005));
    Dialogs().expectSaveFile("");
    ASSERT_TRUE(user.menu(kMainForm, 9010));
    ASSERT_EQ(Dialogs().raised().size(), 2u);
    EXPECT_EQ(Dialogs().raised()[0].title, "Open an Existing Database");
    EXPECT_EQ(Dialogs().raised()[1].title, "Create New Database");
    EXPECT_TRUE(slIsOpen());
}

TEST_F(MainWindowTest, HelpMenuAsksForTheHelpPage) {
    // Help asks for an HTML page and raises no message box.
    ASSERT_TRUE(user.menu(kMainForm, 9205));
    ASSERT_EQ(Dialogs().helpPages().size(), 1u);
    const std::string& page = Dialogs().helpPages()[0];
    EXPECT_NE(page.find(".html"), std::string::npos) << page;
    EXPECT_TRUE(Dialogs().raised().empty());
}

// With nothing unsaved, Exit closes the window without asking.
TEST_F(MainWindowTest, ExitEndsTheProgram) {
    ASSERT_TRUE(user.menu(kMainForm, 9050));
    EXPECT_FALSE(EZ_ISFORM(kMainForm));
    EXPECT_TRUE(Dialogs().raised().empty());
}

TEST_F(MainWindowTest, ExitAsksOnceAboutUnsavedChanges) {
    const long long swid = AddLicence("Alpha", "2");
    // AutoSave off makes Exit ask instead of saving by itself.
    App().settings.AutoSave = 0;
    ASSERT_TRUE(user.rowClick(kMainForm, mainid::kLicenceList, 0));
    ASSERT_TRUE(user.type(kMainForm, mainid::kVersion, "9.9"));
    Dialogs().expectMessage("Save Changes First", 0);  // No: drop the change
    ASSERT_TRUE(user.menu(kMainForm, 9050));
    EXPECT_FALSE(EZ_ISFORM(kMainForm));
    // Only one question is asked, and the stored version keeps "1.0".
    EXPECT_EQ(Dialogs().raised().size(), 1u);
    EXPECT_EQ(StoredVersion(swid), "1.0");
}

// The close box ends the program like Exit; the AutoSave setting reads 0 afterwards.
TEST_F(MainWindowTest, ClosingTheWindowEndsTheProgram) {
    ASSERT_TRUE(user.closeWindow(kMainForm));
    EXPECT_FALSE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(App().settings.AutoSave, 0);
}

}  // namespace
