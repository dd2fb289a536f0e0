// Forms: loading and closing, layers, the control list, units and sizes,
// user data and icons.
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolButton>
#include <cmath>

#include "support/driver.h"
#include "test_form.h"
#include "ui/ez_automation.h"
#include "ui/ez_qt_access.h"

namespace {

// EZ_FORM runs design, then the EZ_Loaded event with control 1 already visible, then the loaded
// hook, all before it returns.
TEST_F(UiTest, LoadedComesAfterDesignAndBeforeTheHook) {
    std::vector<std::string> order;
    Recorder::get().design = [&](const std::string& form) {
        order.push_back("design " + form);
        EZ_TEXT(1, 1, 1, 5, 1.5, "", "");
    };
    Recorder::get().react = [&](const Event& e, int&, int&) {
        if (e.msg == EZ_Loaded)
            order.push_back("loaded " + e.form + (EZ_ISVISIBLE(e.form, 1) ? " shown" : ""));
    };
    // The hook is set for every form, so it is cleared at the end to keep it out of later tests.
    EZ_ONFORMLOADED([&](const std::string& form) { order.push_back("hook " + form); });
    EZ_FORM("A", "", "A", 0, 0, 20, 10, "C");
    EXPECT_EQ(order, (std::vector<std::string>{"design A", "loaded A shown", "hook A"}));
    EXPECT_TRUE(EZ_ISFORM("A"));
    // A name differing only in case is not found.
    EXPECT_FALSE(EZ_ISFORM("a")) << "form names are compared exactly";
    EZ_ONFORMLOADED(nullptr);
}

TEST_F(UiTest, UnloadDeliversCloseThenRelease) {
    openTestForm();
    EZ_UNLOADFORM("T");
    EXPECT_FALSE(EZ_ISFORM("T"));
    // Unloading raises EZ_Close then EZ_FreeNow, both with id 0 for the form.
    const std::vector<Event> expected = {{"T", 0, EZ_Close, 0}, {"T", 0, EZ_FreeNow, 0}};
    EXPECT_EQ(take(), expected);
    // A second unload of a form that no longer exists raises nothing.
    EZ_UNLOADFORM("T");  // a form that is gone: nothing
    EXPECT_TRUE(take().empty());
}

TEST_F(UiTest, UserCloseCanBeCancelled) {
    // Setting the third reference parameter to 1 in reply to EZ_Close keeps the window open.
    Recorder::get().react = [](const Event& e, int&, int& cancel) {
        if (e.msg == EZ_Close)
            cancel = 1;
    };
    openTestForm("T");
    openTestForm("MAIN");
    Driver user;
    user.closeWindow("T");
    EXPECT_TRUE(EZ_ISFORM("T")) << "the handler kept the window";
    user.closeWindow("MAIN");
    EXPECT_TRUE(EZ_ISFORM("MAIN")) << "the main window's handler may keep it open too";
    EXPECT_EQ(Recorder::get().of(0).front(), (Event{"T", 0, EZ_Close, 0}));
}

// The close handler unloads the form while it is being closed; exactly one EZ_Close and one
// EZ_FreeNow must result, not a second close.
TEST_F(UiTest, UnloadingFromTheCloseHandlerClosesOnce) {
    Recorder::get().react = [](const Event& e, int&, int&) {
        if (e.msg == EZ_Close)
            EZ_UNLOADFORM(e.form);
    };
    openTestForm();
    Driver user;
    user.closeWindow("T");
    EXPECT_FALSE(EZ_ISFORM("T"));
    const std::vector<Event> expected = {{"T", 0, EZ_Close, 0}, {"T", 0, EZ_FreeNow, 0}};
    EXPECT_EQ(take(), expected);
}

TEST_F(UiTest, UnloadingFromAButtonHandler) {
    Recorder::get().react = [](const Event& e, int&, int&) {
        if (e.id == kButton && e.msg == EZ_Click)
            EZ_UNLOADFORM(e.form);
    };
    openTestForm();
    Driver user;
    user.click("T", kButton);
    // EZ_DOEVENTS lets pending work run before the form is checked as gone.
    EZ_DOEVENTS(10);
    EXPECT_FALSE(EZ_ISFORM("T"));
    // A click on a control of an unloaded form cannot be simulated and returns false.
    EXPECT_FALSE(EZ_SIMCLICK("T", kButton));
}

TEST_F(UiTest, LayersShowOneLayerAndLayerZero) {
    openTestForm();
    EXPECT_TRUE(EZ_ISVISIBLE("T", kLayer1Text)) << "before any layer is chosen all are shown";
    // Showing layer 2 hides layer 1's controls while layer 0's controls stay visible.
    EZ_DISPLAYLAYER("T", 2);
    EXPECT_FALSE(EZ_ISVISIBLE("T", kLayer1Text));
    EXPECT_TRUE(EZ_ISVISIBLE("T", kLayer2Text));
    EXPECT_TRUE(EZ_ISVISIBLE("T", kText)) << "layer 0 is always shown";
    EZ_DISPLAYLAYER("T", 1);
    EXPECT_TRUE(EZ_ISVISIBLE("T", kLayer1Text));
    EXPECT_FALSE(EZ_ISVISIBLE("T", kLayer2Text));
}

TEST_F(UiTest, ControlListInCreationOrderWithClassNames) {
    openTestForm();
    // The list is taken between EZ_STARTCLIST and EZ_ENDCLIST and indexed from 1 to
    // EZ_GETCLISTCOUNT.
    EZ_STARTCLIST("T");
    std::vector<std::pair<int, std::string>> list;
    for (int i = 1; i <= EZ_GETCLISTCOUNT(); ++i)
        list.emplace_back(EZ_GETCLISTID(i), EZ_GETCLISTCLASS(i));
    EZ_ENDCLIST();
    // The check box reports the same "BUTTON" class as the push button, and both combo kinds
    // report "COMBOBOX".
    const std::vector<std::pair<int, std::string>> expected = {
        {kText, "TEXT"},        {kMemo, "TEXT"},
        {kCombo, "COMBOBOX"},   {kCheck, "BUTTON"},
        {kDate, "DATETIME"},    {kList, "LISTVIEW"},
        {kRich, "RICHTEXT"},    {kButton, "BUTTON"},
        {kLabel, "LABEL"},      {kPlainCombo, "COMBOBOX"},
        {kLayer1Text, "TEXT"},  {kLayer2Text, "TEXT"},
        {kTab, "TAB"},          {kToolbar, "TOOLBAR"},
        {kStatus, "STATUSBAR"},
    };
    EXPECT_EQ(list, expected);
    // After EZ_ENDCLIST the count is 0.
    EXPECT_EQ(EZ_GETCLISTCOUNT(), 0);
}

TEST_F(UiTest, UnitsAreTheApplicationFontsCharacterCells) {
    // Measured on the application font at the forms' 10-point size; a column
    // is a little wider than an average bold character.
    QFont font = QApplication::font();
    font.setPointSizeF(10);
    const QFontMetricsF rows(font);
    font.setBold(true);
    const QFontMetricsF columns(font);
    // A column is 1.08 times the average bold character width at 10 points, a row one line height;
    // with a 7.0-pixel average, 10 columns are lround(75.6) = 76 pixels.
    EXPECT_EQ(ezUnitsToPixels(10, true), std::lround(10 * 1.08 * columns.averageCharWidth()));
    EXPECT_EQ(ezUnitsToPixels(10, false), std::lround(10 * rows.height()));
    for (double units : {0.0, 0.5625, 1.4375, 33.0, 110.0, 999.0}) {
        for (bool horizontal : {true, false}) {
            const double back = ezPixelsToUnits(ezUnitsToPixels(units, horizontal), horizontal);
            // Pixels are rounded, so a round trip may miss by up to half a pixel expressed in
            // units.
            EXPECT_NEAR(back, units, 0.5 * ezPixelsToUnits(1, horizontal))
                << units << (horizontal ? " columns" : " rows");
        }
    }
}

TEST_F(UiTest, ControlsArePlacedInUnitsAndResized) {
    openTestForm();
    QWidget* text = ezControlWidget("T", kText);
    ASSERT_NE(text, nullptr);
    // The width is the converted right edge minus the converted left edge, not the converted
    // width, so edges of adjoining controls round alike; column 2 with width 20 ends at column 22.
    EXPECT_EQ(text->geometry(), QRect(ezUnitsToPixels(2, true), ezUnitsToPixels(4, false),
                                      ezUnitsToPixels(22, true) - ezUnitsToPixels(2, true),
                                      ezUnitsToPixels(5.5, false) - ezUnitsToPixels(4, false)));
    EZ_RESIZEC("T", kText, 4, 5, 30, 1.5);
    double col, row, w, h;
    EZ_GETSIZEC("T", kText, col, row, w, h);
    // EZ_GETSIZEC returns exactly the units given, not values converted back from pixels.
    EXPECT_EQ(std::vector<double>({col, row, w, h}), std::vector<double>({4, 5, 30, 1.5}));
    EXPECT_EQ(text->x(), ezUnitsToPixels(4, true));
    EXPECT_EQ(text->width(), ezUnitsToPixels(34, true) - ezUnitsToPixels(4, true));

    // A drop-down box reports its closed height; the height it was given
    // is its list's.
    EZ_GETSIZEC("T", kCombo, col, row, w, h);
    // The closed drop-down box measures less than two rows.
    EXPECT_LT(h, 2.0);
    EZ_RESIZEC("T", kCombo, 24, 4, 30, h * 5);
    // Given five times its closed height, the widget stays at the closed height, so the larger
    // height goes to the drop-down list.
    EXPECT_EQ(ezControlWidget("T", kCombo)->height(), ezUnitsToPixels(h, false));
}

TEST_F(UiTest, FormSizeInUnitsAndResizedMessage) {
    openTestForm();
    double w = 0;
    double h = 0;
    EZ_GETSIZE("T", w, h);
    // The form's designed size is 70 by 26 units, matched within one pixel.
    EXPECT_NEAR(w, 70, ezPixelsToUnits(1, true));
    EXPECT_NEAR(h, 26, ezPixelsToUnits(1, false));
    EZ_RESIZEFORM("T", 90, 30);
    // EZ_DOEVENTS lets the resize take effect before the size is read back.
    EZ_DOEVENTS(10);
    EZ_GETSIZE("T", w, h);
    EXPECT_NEAR(w, 90, ezPixelsToUnits(1, true));
    EXPECT_NEAR(h, 30, ezPixelsToUnits(1, false));
    EXPECT_FALSE(Recorder::get().of(0).empty());
    // The resize must end with an EZ_Size event for the form.
    EXPECT_EQ(Recorder::get().of(0).back(), (Event{"T", 0, EZ_Size, 0}));
    // Docked bars follow the new size.
    auto* window = qobject_cast<QMainWindow*>(ezFormWindow("T"));
    ASSERT_NE(window, nullptr);
    const QWidget* client = window->centralWidget();
    // The status bar's bottom is the client area's last pixel row and the toolbar spans its full
    // width, so both bars sit inside the central widget and follow its size.
    EXPECT_EQ(ezControlWidget("T", kStatus)->geometry().bottom(), client->height() - 1);
    EXPECT_EQ(ezControlWidget("T", kToolbar)->width(), client->width());
}

TEST_F(UiTest, UserDataSlots) {
    openTestForm();
    EXPECT_EQ(EZ_GETUSERDATA("T", 2), 0);
    EZ_SETUSERDATA("T", 2, -99);
    // 5000000000 exceeds 32 bits, so a slot keeps 64-bit values; number and string in slot 11 live
    // side by side.
    EZ_SETUSERDATA("T", 11, 5000000000LL);
    EZ_SETUSERSTRING("T", 11, "Games");
    EXPECT_EQ(EZ_GETUSERDATA("T", 2), -99);
    EXPECT_EQ(EZ_GETUSERDATA("T", 11), 5000000000LL);
    EXPECT_EQ(EZ_GETUSERSTRING("T", 11), "Games");
    // A slot never set reads back as 0 or an empty string.
    EXPECT_EQ(EZ_GETUSERSTRING("T", 3), "");
    EZ_UNLOADFORM("T");
    openTestForm();
    // Unloading and reopening the form clears its slots.
    EXPECT_EQ(EZ_GETUSERDATA("T", 2), 0) << "a new form starts with empty slots";
}

TEST_F(UiTest, EnableDisableAndReadOnly) {
    openTestForm();
    EZ_DISABLE("T", kText);
    EXPECT_FALSE(EZ_ISENABLED("T", kText));
    EZ_ENABLE("T", kText);
    EXPECT_TRUE(EZ_ISENABLED("T", kText));
    EZ_DISABLE("T", 0);
    EXPECT_FALSE(EZ_ISENABLED("T", 0));
    // Disabling the form, id 0, also makes its controls report disabled.
    EXPECT_FALSE(EZ_ISENABLED("T", kButton)) << "disabling the form disables its controls";
    EZ_ENABLE("T", 0);
    // An unknown control id or form name reports not enabled rather than failing.
    EXPECT_FALSE(EZ_ISENABLED("T", 999));
    EXPECT_FALSE(EZ_ISENABLED("nope", kText));
}

// Every icon name the program uses shows a picture.
class Icons : public UiTest, public ::testing::WithParamInterface<const char*> {};

// Renders the icon at 16 by 16 and returns true at the first pixel with any alpha; an icon that
// yields no image returns false.
bool hasVisiblePixels(const QIcon& icon) {
    const QImage image = icon.pixmap(QSize(16, 16)).toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

// Each listed name, including "$no-such-icon", must give the button a non-blank picture.
TEST_P(Icons, IconButtonIsNeverBlank) {
    Recorder::get().design = [](const std::string&) {
        EZ_ICONBUTTON(1, 1, 1, 3, 1.5, GetParam(), "T");
    };
    EZ_FORM("I", "", "I", 0, 0, 10, 5, "C");
    auto* button = qobject_cast<QToolButton*>(ezControlWidget("I", 1));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(hasVisiblePixels(button->icon())) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Ui, Icons,
                         ::testing::Values("$!PGM", "$sm_search", "$deletex", "$copy", "$globe",
                                           "$installed", "$sm_write_msg", "$save-disk", "$newy",
                                           "$trashcan", "$settings", "$www", "$save", "$sm_save",
                                           "$sm_checkmark", "$sm_clock", "$reset1", "$undos",
                                           "$bookmark", "$no-such-icon"));

TEST_F(UiTest, ToolbarButtonsHavePictures) {
    openTestForm();
    auto* bar = ezControlWidget("T", kToolbar);
    ASSERT_NE(bar, nullptr);
    const auto buttons = bar->findChildren<QToolButton*>();
    int shown = 0;
    for (QToolButton* b : buttons) {
        // Only buttons with an action whose text is not empty are counted; the bar must show three
        // such buttons, each with a picture.
        if (b->defaultAction() && !b->defaultAction()->text().isEmpty()) {
            EXPECT_TRUE(hasVisiblePixels(b->icon())) << b->text().toStdString();
            ++shown;
        }
    }
    EXPECT_EQ(shown, 3);
}

TEST_F(UiTest, AFittedBoxShowsItsWholeTextWithoutAScrollBar) {
    openTestForm();
    auto* memo = qobject_cast<QPlainTextEdit*>(ezControlWidget("T", kMemo));
    ASSERT_NE(memo, nullptr);
    const qreal designed = memo->font().pointSizeF();
    EZ_FITTEXT("T", kMemo);
    // After EZ_FITTEXT the memo never shows a vertical scroll bar.
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EZ_SETTEXT("T", kMemo, "Short tip");
    // processEvents lets the fitting run after the text changes.
    QApplication::processEvents();
    EXPECT_EQ(memo->font().pointSizeF(), designed) << "a short text keeps the designed face";
    // At 40 by 3 units the longer three-line text no longer fits at the designed size, so the font
    // shrinks, but not below 7 points.
    EZ_RESIZEC("T", kMemo, 2, 6, 40, 3);
    EZ_SETTEXT("T", kMemo, "Quick Tip: \nAdd new Categories & Keycodes\nby simply typing them");
    QApplication::processEvents();
    EXPECT_LT(memo->font().pointSizeF(), designed);
    EXPECT_GE(memo->font().pointSizeF(), 7.0);
    // The last line ends inside the box, with the first line at its top.
    QTextCursor end = memo->textCursor();
    end.movePosition(QTextCursor::End);
    memo->setTextCursor(end);
    // With the cursor at the end, its rectangle must end inside the viewport while the scroll
    // position stays 0, so the whole text shows from its first line.
    EXPECT_LE(memo->cursorRect().bottom(), memo->viewport()->height());
    EXPECT_EQ(memo->verticalScrollBar()->value(), 0);
    EXPECT_EQ(EZ_GETTEXT("T", kMemo).substr(0, 10), "Quick Tip:");
}

}  // namespace
