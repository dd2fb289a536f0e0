// The Quick Entry window as it opens from the main window: its controls and
// texts, the category list, the seller tooltip, and the main list rebuilt
// however the window closes.
#include <map>
#include <string>

#include "entry/quick_entry_fixture.h"

namespace {

using namespace qeid;

std::map<int, std::string> ControlClasses(const std::string& form) {
    std::map<int, std::string> classes;
    EZ_STARTCLIST(form);
    for (int i = 1; i <= EZ_GETCLISTCOUNT(); ++i) {
        classes[EZ_GETCLISTID(i)] = EZ_GETCLISTCLASS(i);
    }
    EZ_ENDCLIST();
    return classes;
}

TEST_F(QuickEntryTest, OpensWithEveryControlAndCaption) {
    EXPECT_EQ(EZ_GETTEXT(kQuickEntryForm, 0), "Quick Entry");
    const struct {
        int id;
        const char* className;
        const char* text;
        double col, row, w;
    } controls[] = {
        {kTitle, "TEXT", "", 18, 0.625, 40.375},
        {kCategory, "COMBOBOX", "", 18, 2.0625, 20.5},
        {kVersion, "TEXT", "", 47.75, 2.0625, 10.625},
        {kCode, "TEXT", "", 18, 3.625, 40.375},
        {kPurchaseDate, "TEXT", "", 18, 6, 13.375},
        {kOrderNumber, "TEXT", "", 47.25, 6, 11.125},
        {kAmount, "TEXT", "", 18, 7.375, 13.375},
        {kSeller, "TEXT", "", 18, 8.75, 40.375},
        {kWebsite, "TEXT", "", 18, 10.125, 40.375},
        {kDownloadUrl, "TEXT", "", 18, 11.5, 40.375},
        {kComments, "TEXT", "", 18, 12.9375, 40.375},
        {kSave, "BUTTON", "", 18, 16.9375, 5.25},
        {kExit, "BUTTON", "", 37.625, 16.9375, 5.25},
        {kTitleLabel, "LABEL", "Software Title:", 0.125, 0.625, 17.125},
        {kCategoryLabel, "LABEL", "Category:", 0.125, 2.0625, 17.125},
        {kVersionLabel, "LABEL", "Version:", 39.375, 2.0625, 8.125},
        {kCodeLabel, "LABEL", "Reg/Key Code:", 0.125, 3.625, 17.125},
        {kDateLabel, "LABEL", "Purchase Date:", 0.125, 6, 17.125},
        {kOrderLabel, "LABEL", "Order #", 40, 6, 7},
        {kAmountLabel, "LABEL", "Amount:", 0.125, 7.375, 17.125},
        {kSellerLabel, "LABEL", "Seller:", 0.125, 8.75, 17.125},
        {kWebsiteLabel, "LABEL", "Product Website:", 0.125, 10.125, 17.125},
        {kDownloadLabel, "LABEL", "Download URL:", 0.125, 11.5, 17.125},
        {kCommentsLabel, "LABEL", "Comments:", 0.125, 12.9375, 17.125},
        {kSaveLabel, "LABEL", "Save &|Add New", 23.75, 16.9375, 12},
        {kExitLabel, "LABEL", "Exit", 43.375, 16.9375, 8},
    };
    const auto classes = ControlClasses(kQuickEntryForm);
    for (const auto& c : controls) {
        SCOPED_TRACE(c.id);
        const auto found = classes.find(c.id);
        // ASSERT rather than EXPECT ends the test at the first missing control, because the lines
        // below dereference the lookup result.
        ASSERT_NE(found, classes.end()) << "missing";
        EXPECT_EQ(found->second, c.className);
        EXPECT_TRUE(EZ_ISVISIBLE(kQuickEntryForm, c.id));
        // Boxes open empty, and labels show their captions exactly as stored, so the "&" and "|"
        // in "Save &|Add New" are compared as they stand.
        EXPECT_EQ(Box(c.id), c.text);
        // The height is filled in but never compared: only column, row and width are checked, each
        // within 0.2 of the table.
        double col = 0, row = 0, w = 0, h = 0;
        EZ_GETSIZEC(kQuickEntryForm, c.id, col, row, w, h);
        EXPECT_NEAR(col, c.col, 0.2);
        EXPECT_NEAR(row, c.row, 0.2);
        EXPECT_NEAR(w, c.w, 0.2);
    }
    // The status bar has no row in the table, so only its class is checked; at() throws if it is
    // missing, and the test fails on the exception.
    EXPECT_EQ(classes.at(kStatusBar), "STATUSBAR");
    EXPECT_EQ(Focused(), kTitle);
}

// The category box is filled from the catalogue in alphabetical order, five names here, and opens
// with selection -1, meaning nothing chosen.
TEST_F(QuickEntryTest, CategoryBoxListsTheCategoriesInOrderWithNoneChosen) {
    const std::vector<std::string> expected = {"Applications", "Games", "Multi-Media", "Undefined",
                                               "Utilities"};
    // ASSERT on the count keeps the loop below from asking for items past the end of the list.
    ASSERT_EQ(EZ_GETITEMCOUNT(kQuickEntryForm, kCategory), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(EZ_GETITEMTEXT(kQuickEntryForm, kCategory, static_cast<int>(i)), expected[i]);
    }
    EXPECT_EQ(EZ_GETSELECTED(kQuickEntryForm, kCategory), -1);
}

TEST_F(QuickEntryTest, SellerBoxExplainsItself) {
    EXPECT_EQ(user.tooltip(kQuickEntryForm, kSeller), "Seller/Vendor Name");
}

// Quick Entry is closed first and the catalogue is closed and forgotten, so the toolbar press
// starts from no window and no database.
TEST_F(QuickEntryTest, NeedsAnOpenCatalogue) {
    ASSERT_TRUE(user.click(kQuickEntryForm, kExit));
    slClose();
    App().currentDatabase.clear();
    // The queued answer 1 is meant for the message the press must raise; if the window opened
    // anyway, the last check fails.
    Dialogs().expectMessage("No Database Open", "There is no database open!", 1);
    ASSERT_TRUE(user.toolbar(kMainForm, mainid::kToolbar + 5));
    EXPECT_FALSE(EZ_ISFORM(kQuickEntryForm));
}

// Pressing open again while the window exists must not build a fresh one: the half-typed title
// survives the second open.
TEST_F(QuickEntryTest, ASecondPressKeepsTheOneWindowAndWhatIsTyped) {
    Type(kTitle, "Half typed");
    OpenQuickEntry();
    EXPECT_EQ(Box(kTitle), "Half typed");
}

// However the window closes, the main list shows what was added in it.
TEST_F(QuickEntryTest, ClosingRebuildsTheMainListEveryWay) {
    // The two ways of closing differ only in the last step: the Exit button or the window's close
    // box.
    const struct {
        const char* how;
        bool exitButton;
    } ways[] = {{"Exit", true}, {"close box", false}};
    // n gives each pass its own title ("Added 1", then "Added 2"), so a row left from the first
    // pass cannot satisfy the second.
    int n = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // The first pass uses the window the fixture opened; the second reopens it, since the
        // first pass closed it.
        if (!EZ_ISFORM(kQuickEntryForm)) {
            OpenQuickEntry();
        }
        const std::string title = "Added " + std::to_string(++n);
        Type(kTitle, title);
        PressSaveAndAddNew();
        ASSERT_EQ(QeStatus(2), "Record Saved");
        // Whatever the list shows meanwhile, closing rebuilds it.
        EZ_CLEAR(kMainForm, mainid::kLicenceList);
        // The main list is emptied and the new title is confirmed absent, so a row found after
        // closing can only come from the rebuild on close.
        ASSERT_LT(RowOf(title), 0);
        if (way.exitButton) {
            ASSERT_TRUE(user.click(kQuickEntryForm, kExit));
        } else {
            ASSERT_TRUE(user.closeWindow(kQuickEntryForm));
        }
        EXPECT_FALSE(EZ_ISFORM(kQuickEntryForm));
        EXPECT_GE(RowOf(title), 0);
    }
}

// What is typed and not saved is not lost to a slip of the hand: every way of
// closing the window asks first, and No (or Escape) keeps the window and the
// values. With nothing typed the window closes at once.
TEST_F(QuickEntryTest, ClosingWithTypedValuesAsksFirstEveryWay) {
    // Each way names the box typed into and a plain function that closes the window; the
    // captureless lambdas convert to the function pointer.
    const struct {
        const char* how;
        int box;  // the one box typed into
        bool (*close)(Driver&);
    } ways[] = {
        {"Exit", qeid::kTitle, [](Driver& u) { return u.click(kQuickEntryForm, qeid::kExit); }},
        {"close box", qeid::kComments, [](Driver& u) { return u.closeWindow(kQuickEntryForm); }},
        {"Escape", qeid::kAmount,
         [](Driver& u) { return u.key(kQuickEntryForm, qeid::kAmount, "Escape"); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        if (!EZ_ISFORM(kQuickEntryForm)) {
            OpenQuickEntry();
        }
        Type(way.box, "12.50");
        // Both answer 0 and answer -1 must leave the window open and the typed value in place;
        // each loop turn queues one answer for one close attempt.
        for (int answer : {0, -1}) {  // No, then Escape at the question
            Dialogs().expectMessage("Quick Entry Not Saved", "Close and lose what was typed?",
                                    answer);
            ASSERT_TRUE(way.close(user));
            ASSERT_TRUE(EZ_ISFORM(kQuickEntryForm));
            EXPECT_EQ(Box(way.box), "12.50");
        }
        // This overload queues answer 1 for the next "Quick Entry Not Saved" message without
        // fixing its text, and that answer lets the window close.
        Dialogs().expectMessage("Quick Entry Not Saved", 1);
        ASSERT_TRUE(way.close(user));
        // No answer left pending shows the question was really asked before the window closed.
        EXPECT_EQ(Dialogs().pending(), 0u);
        EXPECT_FALSE(EZ_ISFORM(kQuickEntryForm));
    }
    // Nothing typed (blanks count as nothing): no question.
    OpenQuickEntry();
    // Three spaces alone count as empty, so Exit closes the window without any question; no answer
    // is queued, and a question would have nothing to answer it.
    Type(qeid::kSeller, "   ");
    ASSERT_TRUE(user.click(kQuickEntryForm, qeid::kExit));
    EXPECT_FALSE(EZ_ISFORM(kQuickEntryForm));
    // Nor after passing through the empty amount box, which writes "$0.00".
    OpenQuickEntry();
    // Entering and leaving the empty amount box fills it with "$0.00"; that value written by the
    // window must not count as something typed.
    ASSERT_TRUE(user.focus(kQuickEntryForm, qeid::kAmount));
    ASSERT_TRUE(user.leave(kQuickEntryForm, qeid::kAmount));
    ASSERT_EQ(Box(qeid::kAmount), "$0.00");
    ASSERT_TRUE(user.click(kQuickEntryForm, qeid::kExit));
    EXPECT_FALSE(EZ_ISFORM(kQuickEntryForm));
}

// Closing the program asks Quick Entry too: No keeps both windows and what
// was typed; Yes ends the program.
TEST_F(QuickEntryTest, ClosingTheProgramAsksForWhatQuickEntryHolds) {
    Type(qeid::kTitle, "Typed Before Closing");
    // Answer 0 goes to the question raised while the main window closes: both windows and the
    // typed title must remain.
    Dialogs().expectMessage("Quick Entry Not Saved", 0);
    ASSERT_TRUE(user.closeWindow(kMainForm));
    EXPECT_TRUE(EZ_ISFORM(kMainForm));
    ASSERT_TRUE(EZ_ISFORM(kQuickEntryForm));
    EXPECT_EQ(Box(qeid::kTitle), "Typed Before Closing");

    // Answer 1 goes to the same question, raised this time through the main menu's Exit. Then both
    // windows are gone and no answer is left queued.
    Dialogs().expectMessage("Quick Entry Not Saved", 1);
    ASSERT_TRUE(user.menu(kMainForm, 9050));  // E&xit
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_FALSE(EZ_ISFORM(kQuickEntryForm));
    EXPECT_FALSE(EZ_ISFORM(kMainForm));
}

}  // namespace
