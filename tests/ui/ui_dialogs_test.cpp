// The dialog seam: what the program's dialog calls hand to the seam, and the
// scripted seam the tests use.
#include <gtest/gtest-spi.h>

#include "support/scripted_dialogs.h"
#include "test_form.h"
#include "ui/ez_dialogs.h"
#include "ui/ez_qt_access.h"

namespace {

// A trailing one-letter marker in braces is taken off the text and handed over as the icon. The
// last argument of expectMessage is the answer the call returns, here 1 and then 0.
TEST_F(UiTest, MessageBoxHandsTheSeamTextWithoutTheIconMarker) {
    ScriptedDialogs dialogs;
    dialogs.expectMessage("Un-Recoverable Error", "Processing Cannot Continue", 1);
    dialogs.expectMessage("Save changes?", 0);
    EXPECT_EQ(
        EZ_MSGBOX("", "ERROR!||Processing Cannot Continue{i}", "Un-Recoverable Error: K", "Okay"),
        1);
    EXPECT_EQ(EZ_MSGBOX("T", "Save changes?{?}", "Korvane", "YN"), 0);
    ASSERT_EQ(dialogs.raised().size(), 2u);
    const DialogRecord& first = dialogs.raised()[0];
    EXPECT_EQ(first.text, "ERROR!||Processing Cannot Continue");
    EXPECT_EQ(first.icon, 'i');
    EXPECT_EQ(first.buttons, "Okay");
    EXPECT_EQ(dialogs.raised()[1].icon, '?');
    EXPECT_EQ(dialogs.raised()[1].form, "T");
}

// Text without a marker keeps its icon at 0, and braces not taken as an icon marker stay in the
// text.
TEST_F(UiTest, MessageTextWithoutMarkerOrWithBracesKeepsThem) {
    ScriptedDialogs dialogs;
    dialogs.expectMessage("a").expectMessage("b");
    EZ_MSGBOX("", "plain text", "a", "OK");
    EZ_MSGBOX("", "value {x}", "b", "OK");
    EXPECT_EQ(dialogs.raised()[0].text, "plain text");
    EXPECT_EQ(dialogs.raised()[0].icon, 0);
    EXPECT_EQ(dialogs.raised()[1].text, "value {x}");
}

// With custom captions the answer is the chosen button's number, returned as it stands.
TEST_F(UiTest, CustomButtonsAnswerTheirNumber) {
    ScriptedDialogs dialogs;
    dialogs.expectMessage("Attach", 2);
    EXPECT_EQ(EZ_MSGBOXEX("", "Keep which?", "Attach", {"Old", "New", "Both"}, '?', ""), 2);
    EXPECT_EQ(dialogs.raised()[0].captions, (std::vector<std::string>{"Old", "New", "Both"}));
    EXPECT_EQ(dialogs.raised()[0].icon, '?');
}

// The default extension, given with or without a leading dot, is added only to a name lacking one:
// "New" becomes "New.db3", while "New.db" stays. A cancelled dialog's empty answer gets none.
TEST_F(UiTest, SaveFileGetsTheDefaultExtensionWhenMissing) {
    ScriptedDialogs dialogs;
    dialogs.expectSaveFile("/tmp/x/New").expectSaveFile("/tmp/x/New.db").expectSaveFile("");
    EXPECT_EQ(EZ_SAVEFILE("", "New", "/tmp/x", "", "SQLite Database|*.db*", "db3", ""),
              "/tmp/x/New.db3");
    EXPECT_EQ(EZ_SAVEFILE("", "New", "/tmp/x", "", "SQLite Database|*.db*", ".db3", ""),
              "/tmp/x/New.db");
    EXPECT_EQ(EZ_SAVEFILE("", "New", "/tmp/x", "", "SQLite Database|*.db*", "db3", ""), "")
        << "a cancelled dialog stays empty";
    EXPECT_EQ(dialogs.raised()[0].filter, "SQLite Database|*.db*");
    EXPECT_EQ(dialogs.raised()[0].folder, "/tmp/x");
}

// Each "label|patterns" pair becomes "label (patterns)": ';' separates patterns with a space,
// pairs are joined by ";;", a trailing '|' is ignored and empty input gives empty.
TEST(QtSeam, FileFilterInQtForm) {
    EXPECT_EQ(ezQtFileFilter("SQLite Database|*.db*"), "SQLite Database (*.db*)");
    // "*.*" stands for every file, also one without an extension.
    EXPECT_EQ(ezQtFileFilter("Text|*.txt;*.csv|All|*.*"), "Text (*.txt *.csv);;All (*)");
    EXPECT_EQ(ezQtFileFilter("Install Files|*.exe;*.msi;*.iso|All Files|*.*|"),
              "Install Files (*.exe *.msi *.iso);;All Files (*)");
    EXPECT_EQ(ezQtFileFilter(""), "");
}

TEST_F(UiTest, ScriptedAnswersForEveryKind) {
    // Each expect call queues one answer, taken in the order the dialogs come.
    ScriptedDialogs dialogs;
    dialogs.expectInput("secret")
        .expectInputCancel()
        .expectOpenFile("/data/a.csv")
        .expectFolder("/backups")
        .expectShellOpen(EzOpenResult::NotFound);
    bool cancelled = true;
    EXPECT_EQ(EZ_INPUTBOX("", "Password?", "Login", "", cancelled), "secret");
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(EZ_INPUTBOX("", "Name?", "Ask", "x", cancelled), "");
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(EZ_OPENFILE("", "Import", "/data", "CSV|*.csv", ""), "/data/a.csv");
    EXPECT_EQ(EZ_BROWSEFOLDER("", "Backup to", "/"), "/backups");
    EXPECT_EQ(EZ_SHELLOPEN("/nowhere/file.txt"), EzOpenResult::NotFound);
    // Beeps and help pages raise no dialog; the seam only counts or lists them.
    EZ_BEEP();
    EZ_HELP("MAIN", "qrc:/help/index.html");
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_EQ(dialogs.helpPages(), std::vector<std::string>{"qrc:/help/index.html"});
    EXPECT_EQ(dialogs.raisedOf(DialogKind::ShellOpen).at(0).text, "/nowhere/file.txt");
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(UiTest, ScriptedSeamFailsOnAnUnexpectedDialog) {
    // An unexpected dialog is a non-fatal failure that still gets a neutral answer: No (0) for a
    // message, and an empty path for a file dialog.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            EXPECT_EQ(EZ_MSGBOX("", "Really delete?", "Delete", "YN"), 0) << "neutral answer: No";
        },
        "Unexpected message box titled \"Delete\" with text \"Really delete?\"");
    // A queued message does not cover a different kind of dialog raised first: the open-file
    // dialog fails, and the later message still uses the expectation.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.expectMessage("No Database Open");
            EXPECT_EQ(EZ_OPENFILE("", "Open", "/", "", ""), "") << "neutral answer: cancelled";
            EZ_MSGBOX("", "No Database Open", "Korvane", "Okay");
        },
        "Unexpected open-file dialog");
}

TEST_F(UiTest, ScriptedSeamFailsWhenAnExpectedDialogNeverCame) {
    // An expectation still queued when the seam is destroyed is reported as never having come.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.expectMessage("Record Saved");
        },
        "never came: \"Record Saved\"");
}

// The scripted seam installs itself on construction and puts back the earlier seam when it goes
// out of scope.
TEST_F(UiTest, ScriptedSeamIsUninstalledAtTheEnd) {
    EzDialogSeam* before = &EZ_DIALOGS();
    {
        ScriptedDialogs dialogs;
        EXPECT_EQ(&EZ_DIALOGS(), &dialogs);
    }
    EXPECT_EQ(&EZ_DIALOGS(), before);
}

}  // namespace
