// Real Qt input events: mouse and keyboard into the widgets, so the wiring
// from a widget to the event entry point is itself tested.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

#include "test_form.h"
#include "ui/ez_qt_access.h"

namespace {

// Opens form "T", makes its window active so focus and key events reach its widgets, and discards
// the events raised by opening.
class RealInput : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        openTestForm();
        QWidget* window = ezFormWindow("T");
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        take();
    }
    template <typename W>
    W* widget(int id) {
        // Returns null when the id has no widget or the widget is of another type.
        return qobject_cast<W*>(ezControlWidget("T", id));
    }
};

TEST_F(RealInput, MouseClickOnAButton) {
    auto* button = widget<QPushButton>(kButton);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    const std::vector<Event> events = take();
    ASSERT_FALSE(events.empty());
    // Only the last event is checked, because focus events may come before the click.
    EXPECT_EQ(events.back(), (Event{"T", kButton, EZ_Click, 0}));
}

TEST_F(RealInput, ClickIntoATextBoxTypeAndTabOut) {
    auto* edit = widget<QLineEdit>(kText);
    ASSERT_NE(edit, nullptr);
    // The focus starts on the combo, so the click into the text box must report the combo's focus
    // loss first.
    ezControlWidget("T", kCombo)->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    take();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClicks(edit, "ab");
    QTest::keyClick(edit, Qt::Key_Tab);
    QApplication::processEvents();
    const std::vector<Event> expected = {
        {"T", kCombo, EZ_KillFocus, 0}, {"T", kText, EZ_Focus, 0},     {"T", kText, EZ_Change, 0},
        {"T", kText, EZ_Change, 0},     {"T", kText, EZ_KillFocus, 0},
    };
    std::vector<Event> got = take();
    // Which control takes the focus next is the tab order's business.
    got.resize(std::min(got.size(), expected.size()));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(EZ_GETTEXT("T", kText), "ab");
}

// Hiding layer 1 while its first box holds the focus must yield only that box's EZ_KillFocus.
TEST_F(UiTest, HidingTheLayerWithTheFocusReportsOneLostFocusOnly) {
    // A page of three boxes: hiding it must not pass the focus along the boxes
    // being hidden, each reporting that it gained and lost it.
    Recorder::get().design = [](const std::string&) {
        EZ_SETLAYER(1);
        EZ_TEXT(kText, 2, 2, 10, 1.5, "", "EST");
        EZ_TEXT(kMemo, 2, 4, 10, 1.5, "", "EST");
        EZ_TEXT(kLayer1Text, 2, 6, 10, 1.5, "", "EST");
        EZ_SETLAYER(2);
        EZ_TEXT(kLayer2Text, 2, 2, 10, 1.5, "", "EST");
        EZ_SETLAYER(0);
        EZ_BUTTON(kButton, 20, 2, 10, 1.5, "Go", "T");
    };
    EZ_FORM("L", "", "Layers", 0, 0, 40, 12, "C");
    EZ_DISPLAYLAYER("L", 1);
    QWidget* window = ezFormWindow("L");
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // The focus is put on the first box of layer 1, which is then hidden.
    ezControlWidget("L", kText)->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    take();
    EZ_DISPLAYLAYER("L", 2);
    QApplication::processEvents();
    EXPECT_EQ(take(), (std::vector<Event>{{"L", kText, EZ_KillFocus, 0}}));
}

TEST_F(RealInput, ClicksInAListView) {
    auto* tree = widget<QTreeView>(kList);
    ASSERT_NE(tree, nullptr);
    EZ_LVADDROW("T", kList, {"one"}, 1);
    EZ_LVADDROW("T", kList, {"two"}, 2);
    QApplication::processEvents();
    const QPoint second = tree->visualRect(tree->model()->index(1, 0)).center();
    // A click on the second row reports EZ_ItemClick and EZ_Change with value 1.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, second);
    QHeaderView* header = tree->header();
    // A click on the header of column 1 raises none of the kept events, as the expected list
    // shows.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    const QPoint first = tree->visualRect(tree->model()->index(0, 0)).center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, first, tree->viewport()->mapToGlobal(first));
    QApplication::sendEvent(tree->viewport(), &menu);
    std::vector<Event> got;
    // Focus events are dropped, as they depend on where the focus was before the clicks.
    for (const Event& e : take()) {
        if (e.msg != EZ_Focus && e.msg != EZ_KillFocus)
            got.push_back(e);
    }
    const std::vector<Event> expected = {{"T", kList, EZ_ItemClick, 1},
                                         {"T", kList, EZ_Change, 1},
                                         {"T", kList, EZ_Notify, EZ_NotifyRightClick}};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, -1), 0);
}

TEST_F(RealInput, TabBarAndToolbarClicks) {
    auto* tabs = widget<QTabWidget>(kTab);
    ASSERT_NE(tabs, nullptr);
    QTabBar* bar = tabs->tabBar();
    // Tab index 2 in Qt is the third tab, reported as EZ_Change with value 3.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    auto* toolbar = widget<QToolBar>(kToolbar);
    ASSERT_NE(toolbar, nullptr);
    // Action 2 sits after a separator; its button reports id kToolbar + 2 and value 2.
    QWidget* second = toolbar->widgetForAction(toolbar->actions().at(2));  // after a separator
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second, Qt::LeftButton);
    const std::vector<Event> expected = {{"T", kTab, EZ_Change, 3},
                                         {"T", kToolbar + 2, EZ_Click, 2}};
    EXPECT_EQ(take(), expected);
}

TEST_F(RealInput, DoubleClickOnTheStatusBar) {
    QWidget* status = ezControlWidget("T", kStatus);
    ASSERT_NE(status, nullptr);
    // Only the last event is checked, because focus events may come before it.
    QTest::mouseDClick(status, Qt::LeftButton);
    std::vector<Event> got = take();
    ASSERT_FALSE(got.empty());
    // The value is the part under the pointer: the one part fills the bar.
    EXPECT_EQ(got.back(), (Event{"T", kStatus, EZ_DClick, 1}));
}

TEST_F(RealInput, DoubleClickOnAPartIsReportedOnceWithThatPart) {
    EZ_SETSBPARTS("T", kStatus, 3, "50|25|25");
    QApplication::processEvents();
    QWidget* status = ezControlWidget("T", kStatus);
    ASSERT_NE(status, nullptr);
    take();
    // The pointer on the third part: the part gets the event first, then the bar.
    std::vector<QLabel*> parts;
    // Only visible labels are taken as parts, and they are sorted by x, since findChildren gives
    // no positional order.
    for (QLabel* part : status->findChildren<QLabel*>()) {
        if (part->isVisible())
            parts.push_back(part);
    }
    ASSERT_EQ(parts.size(), 3u);
    std::sort(parts.begin(), parts.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
    QTest::mouseDClick(parts[2], Qt::LeftButton);
    std::vector<Event> clicks;
    for (const Event& e : take()) {
        if (e.msg == EZ_DClick)
            clicks.push_back(e);
    }
    // The part and the bar both receive the double-click, yet exactly one EZ_DClick with part 3 is
    // reported.
    EXPECT_EQ(clicks, (std::vector<Event>{{"T", kStatus, EZ_DClick, 3}}));
}

TEST_F(RealInput, PickingFromADropDownList) {
    auto* combo = widget<QComboBox>(kPlainCombo);
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    // With the focus on the drop-down list, the Down key selects entry 0; only that list's
    // EZ_Change events are kept.
    QTest::keyClick(combo, Qt::Key_Down);
    std::vector<Event> got;
    for (const Event& e : take()) {
        if (e.id == kPlainCombo && e.msg == EZ_Change)
            got.push_back(e);
    }
    EXPECT_EQ(got, (std::vector<Event>{Event{"T", kPlainCombo, EZ_Change, 0}}));
}

TEST_F(RealInput, MouseClickOnACheckBox) {
    auto* box = widget<QCheckBox>(kCheck);
    ASSERT_NE(box, nullptr);
    // The click at x 4 lands on the box's indicator, so the box toggles to checked.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    std::vector<Event> got;
    for (const Event& e : take()) {
        if (e.id == kCheck)
            got.push_back(e);
    }
    // EZ_Change comes before EZ_Click, both with value 1, the same order the Driver's check
    // produces.
    EXPECT_EQ(got, (std::vector<Event>{{"T", kCheck, EZ_Change, 1}, {"T", kCheck, EZ_Click, 1}}));
    EXPECT_TRUE(EZ_GETCHECK("T", kCheck));
}

TEST_F(RealInput, HoveringAsksForTheTooltipText) {
    EZ_ADDTOOLTIP("T", kButton);
    Recorder::get().react = [](const Event& e, int&, int&) {
        if (e.msg == EZ_ToolTip)
            EZ_SETTOOLTIP("Run it");
    };
    QWidget* button = ezControlWidget("T", kButton);
    ASSERT_NE(button, nullptr);
    const QPoint at = button->rect().center();
    // A tooltip help event is sent directly, as hovering would deliver it; exactly one EZ_ToolTip
    // must result.
    QHelpEvent hover(QEvent::ToolTip, at, button->mapToGlobal(at));
    QApplication::sendEvent(button, &hover);
    EXPECT_EQ(take(), (std::vector<Event>{{"T", kButton, EZ_ToolTip, 0}}));
}

TEST_F(RealInput, ResizingAndClosingTheWindow) {
    QWidget* window = ezFormWindow("T");
    ASSERT_NE(window, nullptr);
    window->resize(window->width() + 60, window->height() + 30);
    QApplication::processEvents();
    std::vector<Event> got = take();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), (Event{"T", 0, EZ_Size, 0}));
    // No handler cancels, so closing the window raises EZ_Close first and removes the form.
    window->close();  // as the close box does
    QApplication::processEvents();
    got = take();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), (Event{"T", 0, EZ_Close, 0}));
    EXPECT_FALSE(EZ_ISFORM("T"));
}

}  // namespace

namespace {

// Handlers that change or remove what raised their event: nothing may touch the
// widgets or forms they removed (the sanitizer build checks the memory).
class HandlersThatRemoveTheirSender : public RealInput {};

// The handler divides the bar again on its own double-click, which replaces the label that
// received it; the bar must keep working, as setting and reading part 3 shows.
TEST_F(HandlersThatRemoveTheirSender, StatusBarDividedAgainFromItsOwnDoubleClick) {
    Recorder::get().react = [](const Event& e, int&, int&) {
        if (e.id == kStatus && e.msg == EZ_DClick)
            EZ_SETSBPARTS("T", kStatus, 3, "50|25|25");
    };
    QWidget* status = ezControlWidget("T", kStatus);
    ASSERT_NE(status, nullptr);
    // The double-click lands on the part (a child of the bar) that is replaced.
    auto* part = status->findChild<QLabel*>();
    ASSERT_NE(part, nullptr);
    QTest::mouseDClick(part, Qt::LeftButton);
    QApplication::processEvents();
    EZ_SETSBTEXT("T", kStatus, 3, "third");
    EXPECT_EQ(EZ_GETSBTEXT("T", kStatus, 3), "third");
}

// The form is unloaded from the focus-loss handler that hiding layer 1 triggers, while
// EZ_DISPLAYLAYER is still running.
TEST_F(HandlersThatRemoveTheirSender, FormUnloadedWhenItsPageLosesTheFocus) {
    EZ_DISPLAYLAYER("T", 1);
    ezControlWidget("T", kLayer1Text)->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    Recorder::get().react = [](const Event& e, int&, int&) {
        if (e.id == kLayer1Text && e.msg == EZ_KillFocus)
            EZ_UNLOADFORM("T");
    };
    EZ_DISPLAYLAYER("T", 2);
    EXPECT_FALSE(EZ_ISFORM("T"));
}

TEST_F(HandlersThatRemoveTheirSender, UnloadFromTheReleaseMessageEndsOnce) {
    int releases = 0;
    Recorder::get().react = [&releases](const Event& e, int&, int&) {
        if (e.id == 0 && e.msg == EZ_FreeNow) {
            ++releases;
            // A second unload from inside the EZ_FreeNow handler must not raise another release,
            // so the count stays 1.
            EZ_UNLOADFORM("T");
        }
    };
    EZ_UNLOADFORM("T");
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(EZ_ISFORM("T"));
}

// A date box takes typed digits section by section, as well as the calendar.
TEST_F(UiTest, TypedDigitsSetADateBox) {
    // The design lays out only the date box, in MM/DD/YY form, and a two-page tab control.
    Recorder::get().design = [](const std::string&) {
        EZ_DATETIME(kDate, 24, 8, 10.75, 1.375, "DT{MM/DD/YY}", "");
        EZ_TAB(kTab, 1, 3, 66, 20, "One|Two", "");
    };
    openTestForm("D");
    QWidget* window = ezFormWindow("D");
    window->activateWindow();
    QApplication::setActiveWindow(window);
    auto* edit = qobject_cast<QDateEdit*>(ezControlWidget("D", kDate));
    ASSERT_NE(edit, nullptr);
    EZ_SETDATE("D", kDate, "20200101");
    // Discards the event of the starting date so only typing is checked.
    take();
    // Clicked into, as a person would, then typed.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(6, edit->height() / 2));
    QApplication::processEvents();
    // The digits fill the sections in turn: month 12, day 25, year 2026, giving "20261225".
    QTest::keyClicks(edit, "12252026");
    QApplication::processEvents();
    EXPECT_EQ(EZ_GETDATE("D", kDate), "20261225") << edit->text().toStdString();
    EXPECT_FALSE(Recorder::get().of(kDate).empty()) << "typing raises the change event";
    // The whole date is in view in a box laid out narrower than that.
    EXPECT_GE(edit->width(), edit->sizeHint().width());
    // The box is at least as wide as its size hint and wider than its designed 10.75 columns minus
    // one pixel.
    EXPECT_GT(edit->width(), ezUnitsToPixels(10.75, true) - 1);
}

}  // namespace
