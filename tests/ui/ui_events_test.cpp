// Events: what the program's own changes and the user's actions deliver to
// the event entry point.
#include <functional>

#include "support/driver.h"
#include "test_form.h"
#include "ui/ez_automation.h"

namespace {

struct ProgramChangeCase {
    const char* name;
    std::function<void()> change;
    Event expected;
};

class ProgramChanges : public UiTest, public ::testing::WithParamInterface<ProgramChangeCase> {};

// Checks the whole recorded list against a one-element vector, so a missing event, a duplicate and
// a wrong event all fail alike.
TEST_P(ProgramChanges, RaiseExactlyOneChangeEvent) {
    openTestForm();
    // The change runs only after openTestForm, so each lambda may assume form "T" and its controls
    // exist.
    GetParam().change();
    EXPECT_EQ(take(), (std::vector<Event>{GetParam().expected}));
}

// The last argument turns each case's name into the test-name suffix, such as
// ProgramChanges.RaiseExactlyOneChangeEvent/SetText, so the names must be unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Ui, ProgramChanges,
    ::testing::Values(
        ProgramChangeCase{"SetText", [] { EZ_SETTEXT("T", kText, "abc"); }, {"T", kText, 6, 0}},
        ProgramChangeCase{"SetSameTextAgain",
                          [] {
                              EZ_SETTEXT("T", kText, "abc");
                              // Clearing the recorder drops the first set's event, so only the
                              // second, identical set is counted; the expectation then says that
                              // repeating the same text still raises one event rather than none.
                              Recorder::get().events.clear();
                              EZ_SETTEXT("T", kText, "abc");
                          },
                          {"T", kText, 6, 0}},
        ProgramChangeCase{
            "SetMultiLineText", [] { EZ_SETTEXT("T", kMemo, "a\r\nb"); }, {"T", kMemo, 6, 0}},
        ProgramChangeCase{"SelectItem", [] { EZ_SELECTITEM("T", kCombo, 2); }, {"T", kCombo, 6, 2}},
        ProgramChangeCase{"SetCheck", [] { EZ_SETCHECK("T", kCheck, true); }, {"T", kCheck, 6, 1}},
        ProgramChangeCase{"SelectTab", [] { EZ_SELTAB("T", kTab, 3); }, {"T", kTab, 6, 3}},
        ProgramChangeCase{
            "SetDate", [] { EZ_SETDATE("T", kDate, "20140831"); }, {"T", kDate, 6, 0}},
        ProgramChangeCase{"SetRichText",
                          [] { EZ_SETTEXT("T", kRich, "notes"); },
                          {"T", kRich, EZ_Notify, EZ_NotifyTextChanged}}),
    [](const auto& info) { return std::string(info.param.name); });

// Adding a combo entry, an impossible date, an empty date and a list row all change no value, so
// none of them may raise an event.
TEST_F(UiTest, ChangesThatAreNotChangesRaiseNothing) {
    openTestForm();
    EZ_ADDITEM("T", kCombo, "Delta");
    EZ_SETDATE("T", kDate, "20141331");  // no 13th month: the date stays
    EZ_SETDATE("T", kDate, "");
    EZ_LVADDROW("T", kList, {"a"}, 1);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(EZ_GETSELECTED("T", kCombo), -1) << "a new entry must not select itself";
    // Four entries: the three a fresh form has (the count after typing into a fresh combo is 3)
    // plus "Delta".
    EXPECT_EQ(EZ_GETITEMCOUNT("T", kCombo), 4);
}

TEST_F(UiTest, ProgramTextRoundTrips) {
    openTestForm();
    EZ_SETTEXT("T", kText, "Grüße");
    EZ_SETTEXT("T", kMemo, "line 1\r\nline 2");
    EZ_SETDATE("T", kDate, "20140831");
    // Id 0 addresses the form itself, whose text is its caption.
    EZ_SETTEXT("T", 0, "New caption");
    EXPECT_EQ(EZ_GETTEXT("T", kText), "Grüße");
    // The "\r\n" line break given by the program reads back as a single "\n".
    EXPECT_EQ(EZ_GETTEXT("T", kMemo), "line 1\nline 2");
    // The same date reads back in two forms: EZ_GETDATE gives YYYYMMDD, while EZ_GETTEXT gives the
    // shown MM/DD/YYYY text.
    EXPECT_EQ(EZ_GETDATE("T", kDate), "20140831");
    EXPECT_EQ(EZ_GETTEXT("T", kDate), "08/31/2014");
    EXPECT_EQ(EZ_GETTEXT("T", 0), "New caption");
    // The label's text reads back with the doubled ampersand, unlike the tab caption, which is
    // read back with one.
    EXPECT_EQ(EZ_GETTEXT("T", kLabel), "Setup && Support");
}

TEST_F(UiTest, UserTypingFocusAndLeaving) {
    openTestForm();
    Driver user;
    user.type("T", kText, "typed");
    user.type("T", kMemo, "memo");
    user.leave("T", kMemo);
    // Each box reports message 3, then 6 once for the whole typed string, then 4; typing into the
    // memo takes the focus from the text box, so the text box's 4 comes before the memo's 3.
    const std::vector<Event> expected = {
        {"T", kText, 3, 0}, {"T", kText, 6, 0}, {"T", kText, 4, 0},
        {"T", kMemo, 3, 0}, {"T", kMemo, 6, 0}, {"T", kMemo, 4, 0},
    };
    EXPECT_EQ(take(), expected);
    EXPECT_EQ(EZ_GETTEXT("T", kText), "typed");
    // Once the memo is left, no control holds the focus and EZ_GETFOCUS returns 0.
    EXPECT_EQ(EZ_GETFOCUS("T"), 0);
}

// Program focus moves raise the same pair as a user's: the old control's 4 before the new one's 3,
// with no 6 because no value changes.
TEST_F(UiTest, ProgramFocusMovesAndReports) {
    openTestForm();
    EZ_FOCUS("T", kText);
    EXPECT_EQ(EZ_GETFOCUS("T"), kText);
    EZ_FOCUS("T", kCombo);
    EXPECT_EQ(EZ_GETFOCUS("T"), kCombo);
    const std::vector<Event> expected = {
        {"T", kText, 3, 0}, {"T", kText, 4, 0}, {"T", kCombo, 3, 0}};
    EXPECT_EQ(take(), expected);
}

// The check box raises two events, 6 then 1; the other controls raise one each.
TEST_F(UiTest, UserPicksAndChecks) {
    openTestForm();
    Driver user;
    user.pick("T", kCombo, 1);
    user.check("T", kCheck, true);
    user.pick("T", kTab, 1);
    user.setDate("T", kDate, "20200229");
    // The Driver's pick index 1 is entry 1 in the combo but tab 2 in the tab control: combo
    // entries count from 0 and tab numbers from 1, both in the event value and in EZ_GETTAB.
    const std::vector<Event> expected = {
        {"T", kCombo, 6, 1}, {"T", kCheck, 6, 1}, {"T", kCheck, 1, 1},
        {"T", kTab, 6, 2},   {"T", kDate, 6, 0},
    };
    EXPECT_EQ(take(), expected);
    EXPECT_EQ(EZ_GETSELECTED("T", kCombo), 1);
    EXPECT_TRUE(EZ_GETCHECK("T", kCheck));
    EXPECT_EQ(EZ_GETTAB("T", kTab), 2);
    EXPECT_EQ(EZ_GETDATE("T", kDate), "20200229");
}

TEST_F(UiTest, TypingIntoAnEditableBoxReportsTheMatchingEntry) {
    openTestForm();
    EZ_SELECTITEM("T", kCombo, 0);
    // take() discards the event of the selection, so only the two typed texts are counted.
    take();
    // "gamma" matches the entry "Gamma" regardless of case and reports value 2; "Games" matches no
    // entry and reports -1.
    ASSERT_TRUE(EZ_SIMTYPE("T", kCombo, "gamma"));
    ASSERT_TRUE(EZ_SIMTYPE("T", kCombo, "Games"));
    const std::vector<Event> expected = {{"T", kCombo, 6, 2}, {"T", kCombo, 6, -1}};
    EXPECT_EQ(take(), expected);
    EXPECT_EQ(EZ_GETTEXT("T", kCombo), "Games");
    EXPECT_EQ(EZ_GETSELECTED("T", kCombo), -1) << "typed text is no entry";
    EXPECT_EQ(EZ_GETITEMCOUNT("T", kCombo), 3) << "typing must not add entries";
    // kPlainCombo is a drop-down list, so EZ_SIMTYPE refuses the text and returns false.
    EXPECT_FALSE(EZ_SIMTYPE("T", kPlainCombo, "x")) << "a drop-down list takes no typing";
}

TEST_F(UiTest, ComboEntries) {
    openTestForm();
    // "BETA" finds entry 1, so the search ignores case; "Bet" finds nothing, so a prefix is no
    // match.
    EXPECT_EQ(EZ_FINDITEM("T", kCombo, "BETA"), 1);
    EXPECT_EQ(EZ_FINDITEM("T", kCombo, "Bet"), -1);
    EXPECT_EQ(EZ_GETITEMTEXT("T", kCombo, 2), "Gamma");
    // An index past the last entry reads back as an empty string.
    EXPECT_EQ(EZ_GETITEMTEXT("T", kCombo, 3), "");
    EZ_SETTEXT("T", kPlainCombo, "two");
    // Setting the text of a drop-down list selects the entry with that text, here index 1.
    EXPECT_EQ(EZ_GETSELECTED("T", kPlainCombo), 1);
    EZ_CLEAR("T", kCombo);
    EXPECT_EQ(EZ_GETITEMCOUNT("T", kCombo), 0);
    EXPECT_EQ(EZ_GETSELECTED("T", kCombo), -1);
}

TEST_F(UiTest, ButtonsMenusAndToolbarButtons) {
    openTestForm();
    Driver user;
    user.click("T", kButton);
    user.menu("T", kMenuOpen);
    user.toolbar("T", kToolbar + 1);
    user.toolbar("T", kToolbar + 3);  // the separator is no button
    // A toolbar button's event has the id kToolbar plus the button number and repeats that number
    // as its value.
    const std::vector<Event> expected = {
        {"T", kButton, 1, 0},
        {"T", kMenuOpen, 1, 0},
        {"T", kToolbar + 1, 1, 1},
        {"T", kToolbar + 3, 1, 3},
    };
    EXPECT_EQ(take(), expected);
    // Neither a toolbar button number the bar lacks nor an unknown menu id can be simulated; both
    // calls return false.
    EXPECT_FALSE(EZ_SIMTOOLBAR("T", kToolbar, 4));
    EXPECT_FALSE(EZ_SIMMENU("T", 9999));
    EZ_DISABLE("T", kMenuOpen);
    EXPECT_FALSE(EZ_ISENABLED("T", kMenuOpen));
    EXPECT_FALSE(EZ_SIMMENU("T", kMenuOpen)) << "a disabled menu item cannot be chosen";
    EXPECT_TRUE(take().empty()) << "a disabled menu item does nothing";
}

TEST_F(UiTest, ClickingAButtonTakesTheFocusFromABox) {
    openTestForm();
    Driver user;
    user.type("T", kText, "x");
    // Discards the typing events, so only the focus loss caused by the click and the click itself
    // remain.
    take();
    user.click("T", kButton);
    const std::vector<Event> expected = {{"T", kText, 4, 0}, {"T", kButton, 1, 0}};
    EXPECT_EQ(take(), expected);
}

TEST_F(UiTest, RichTextEditingNotifies) {
    openTestForm();
    EZ_SETTEXT("T", kRich, "Call back");
    // The range 0 to 4 selects "Call", which the replacement turns into "Ring back".
    EZ_RTSELECT("T", kRich, 0, 4);
    int start = -1;
    int end = -1;
    EZ_RTGETSEL("T", kRich, start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 4);
    // take() discards the notification from EZ_SETTEXT, so only the replace and the cut are
    // counted; selecting and copying add none.
    take();
    EZ_RTREPLACESEL("T", kRich, "Ring");
    EXPECT_EQ(EZ_GETTEXT("T", kRich), "Ring back");
    EZ_RTSELECTALL("T", kRich);
    EZ_RTCOPY("T", kRich);
    EXPECT_EQ(EZ_GETCLIPBOARD(), "Ring back");
    // An end of -1 reaches to the end of the text, so the selection is " back", which the cut
    // removes and puts on the clipboard.
    EZ_RTSELECT("T", kRich, 4, -1);
    EZ_RTCUT("T", kRich);
    EXPECT_EQ(EZ_GETTEXT("T", kRich), "Ring");
    EXPECT_EQ(EZ_GETCLIPBOARD(), " back");
    const Event notify{"T", kRich, EZ_Notify, EZ_NotifyTextChanged};
    EXPECT_EQ(take(), (std::vector<Event>{notify, notify}));
}

TEST_F(UiTest, TooltipRequestReturnsTheHandlersText) {
    openTestForm();
    EZ_ADDTOOLTIP("T", kText);
    EZ_ADDTOOLTIP("T", kToolbar + 2);
    // The handler answers each tooltip request by setting text built from the asking control's id;
    // the driver returns that text.
    Recorder::get().react = [](const Event& e, int&, int&) {
        if (e.msg == EZ_ToolTip)
            EZ_SETTOOLTIP("Tip for " + std::to_string(e.id));
    };
    Driver user;
    // kText's id is 100 and kToolbar + 2 is 162, as the returned texts show.
    EXPECT_EQ(user.tooltip("T", kText), "Tip for 100");
    EXPECT_EQ(user.tooltip("T", kToolbar + 2), "Tip for 162");
    // A control without EZ_ADDTOOLTIP gets an empty tip and raises no event, as the expected list
    // holds only the two registered ones.
    EXPECT_EQ(user.tooltip("T", kMemo), "") << "not registered";
    const std::vector<Event> expected = {{"T", kText, 8, 0}, {"T", kToolbar + 2, 8, 0}};
    EXPECT_EQ(take(), expected);
}

TEST_F(UiTest, StatusBarPartsAndDoubleClick) {
    openTestForm();
    EXPECT_EQ(EZ_GETSBTEXT("T", kStatus, 1), "Ready");
    // Three parts sized 70, 12 and 18; part 1 keeps its "Ready" text across the new division.
    EZ_SETSBPARTS("T", kStatus, 3, "70|12|18");
    EZ_SETSBTEXT("T", kStatus, 2, "Not-Saved");
    EZ_SETSBTEXT("T", kStatus, 3, "DB: a.db3");
    EXPECT_EQ(EZ_GETSBTEXT("T", kStatus, 1), "Ready");
    EXPECT_EQ(EZ_GETSBTEXT("T", kStatus, 2), "Not-Saved");
    EXPECT_EQ(EZ_GETSBTEXT("T", kStatus, 3), "DB: a.db3");
    // Part 4 does not exist after dividing into three and reads back empty.
    EXPECT_EQ(EZ_GETSBTEXT("T", kStatus, 4), "");
    Driver user;
    // In the middle of the bar: part 1, which takes 70 %.
    user.doubleClick("T", kStatus);
    // The middle of the bar is at 50 %, inside part 1, which spans 0 to 70 %, so the value is 1.
    EXPECT_EQ(take(), (std::vector<Event>{Event{"T", kStatus, 2, 1}}));
    user.doubleClickPart("T", kStatus, 3);
    EXPECT_EQ(take(), (std::vector<Event>{Event{"T", kStatus, 2, 3}}));
}

TEST_F(UiTest, TabCaptionShowsOneAmpersand) {
    openTestForm();
    EZ_SELTAB("T", kTab, 2);
    // The caption set with a doubled ampersand reads back with a single one.
    EXPECT_EQ(EZ_GETTEXT("T", kTab), "Two & Three");
}

}  // namespace
