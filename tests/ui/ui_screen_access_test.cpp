// Forms on their screen (drawn smaller as a whole when larger than it, moved
// back onto it when placed beyond it) and the names assistive tools read for
// their controls.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <string>

#include "test_form.h"
#include "ui/ez_qt_access.h"

namespace {

QRect WorkArea() {
    // availableGeometry excludes the areas the window system reserves, such as taskbars, so "on
    // the screen" means inside the work area.
    return QGuiApplication::primaryScreen()->availableGeometry();
}

double ScreenUnits(bool horizontal) {
    const QRect area = WorkArea();
    // Converts the work area to form units, so doubling the result gives a form twice the size of
    // the screen.
    return ezPixelsToUnits(horizontal ? area.width() : area.height(), horizontal);
}

// A form twice as large as the screen, with a box, its label and a list.
void DesignLargeForm(double width, double height) {
    EZ_LABEL(1, 2, 2, 10, 1.25, "Title:", "");
    EZ_TEXT(2, 13, 2, width - 20, 1.5, "", "");
    EZ_LISTVIEW(3, 2, 5, width - 6, height - 8, "Name{10}|Size{6}", "");
    // Places are derived from the form's size: the button spans width - 14 to width - 4, so it
    // should end 4 units inside the right edge.
    EZ_BUTTON(4, width - 14, height - 2.5, 10, 1.5, "Close", "");
}

TEST_F(UiTest, AFormLargerThanItsScreenIsDrawnSmallerAsAWhole) {
    const double width = 2 * ScreenUnits(true);
    const double height = 2 * ScreenUnits(false);
    Recorder::get().design = [&](const std::string&) { DesignLargeForm(width, height); };
    EZ_FORM("BIG", "", "Big", 0, 0, width, height, "C");
    QWidget* window = ezFormWindow("BIG");
    ASSERT_NE(window, nullptr);
    // The whole frame, not just the client area, must fit the work area.
    EXPECT_TRUE(WorkArea().contains(window->frameGeometry()));

    // The program still sees the size and places it laid the form out with.
    double shownWidth = 0;
    double shownHeight = 0;
    // EZ_GETSIZE reports the size as designed, within 1 unit, even though the form is drawn
    // smaller.
    EZ_GETSIZE("BIG", shownWidth, shownHeight);
    EXPECT_NEAR(shownWidth, width, 1);
    EXPECT_NEAR(shownHeight, height, 1);
    double col = 0, row = 0, w = 0, h = 0;
    EZ_GETSIZEC("BIG", 4, col, row, w, h);
    EXPECT_DOUBLE_EQ(col, width - 14);

    // Drawn at under half its size: places, sizes and fonts alike, so the
    // button still ends inside the window and its caption still fits it.
    QWidget* button = ezControlWidget("BIG", 4);
    QWidget* label = ezControlWidget("BIG", 1);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry()));
    // 0.55 is a bound for "under half" with room for rounding, and it applies to both the button
    // and the label's font.
    EXPECT_LT(button->width(), ezUnitsToPixels(10, true) * 0.55);
    EXPECT_LT(label->font().pointSizeF(), QApplication::font().pointSizeF() * 0.55);
    EXPECT_LE(label->fontMetrics().horizontalAdvance("Title:"), label->width());

    // Resized by the program, it keeps being drawn at that share.
    EZ_RESIZEFORM("BIG", width / 2, height / 2);
    // After the resize the reported size is half the design size, while the drawing keeps its
    // reduced share.
    EZ_GETSIZE("BIG", shownWidth, shownHeight);
    EXPECT_NEAR(shownWidth, width / 2, 1);
}

TEST_F(UiTest, AFormThatFitsIsDrawnAtItsSize) {
    Recorder::get().design = [](const std::string&) { DesignLargeForm(40, 20); };
    EZ_FORM("SMALL", "", "Small", 0, 0, 40, 20, "C");
    QWidget* button = ezControlWidget("SMALL", 4);
    ASSERT_NE(button, nullptr);
    // The button spans columns 26 to 36. Its pixel width is the difference of those rounded edges,
    // not ezUnitsToPixels(10), which could round differently.
    EXPECT_EQ(button->width(), ezUnitsToPixels(36, true) - ezUnitsToPixels(26, true));
    EXPECT_DOUBLE_EQ(button->font().pointSizeF(), QApplication::font().pointSizeF());
}

TEST_F(UiTest, AFormPlacedBeyondItsScreenIsMovedOntoIt) {
    const struct {
        const char* name;
        double col;
        double row;
    } cases[] = {
        {"beyond the right and bottom edges", ScreenUnits(true) - 5, ScreenUnits(false) - 2},
        {"far beyond", 5000, 5000},
        {"on the screen", 3, 2},
    };
    Recorder::get().design = [](const std::string&) { DesignLargeForm(40, 20); };
    // Each case unloads the form at its end, so the next EZ_FORM creates a fresh window at the new
    // place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EZ_FORM("PLACED", "", "Placed", c.col, c.row, 40, 20, "");
        QWidget* window = ezFormWindow("PLACED");
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(WorkArea().contains(window->frameGeometry()));
        // Only the on-screen case (col 3) checks the exact position: the work area's top left plus
        // the unit offsets in pixels.
        if (c.col < 10) {
            EXPECT_EQ(window->pos(), WorkArea().topLeft() + QPoint(ezUnitsToPixels(c.col, true),
                                                                   ezUnitsToPixels(c.row, false)));
        }
        EZ_UNLOADFORM("PLACED");
    }
}

// ------------------------------------------------------------ names

std::string NameOf(const std::string& form, int id) {
    QWidget* widget = ezControlWidget(form, id);
    // Reads the name through Qt's accessibility interface. A missing control or interface yields
    // "<no control>", so a failing case prints something readable.
    QAccessibleInterface* item = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return item ? item->text(QAccessible::Name).toStdString() : "<no control>";
}

TEST_F(UiTest, ControlsAreNamedAfterWhatASightedUserReadsForThem) {
    Recorder::get().design = [](const std::string&) {
        EZ_LABEL(10, 2, 2, 10, 1.25, "&Title:", "");
        EZ_TEXT(11, 13, 2, 20, 1.5, "", "");  // the label on its line
        EZ_LABEL(12, 2, 4, 20, 1.25, "Account Password", "");
        EZ_TEXT(13, 2, 5.25, 20, 1.5, "", "*");  // the label just above
        EZ_COMBOBOX(14, 40, 2, 15, 6, "A|B", "");
        EZ_LABEL(15, 34, 2, 5.5, 1.25, "Kind", "");            // created after its box
        EZ_LISTVIEW(16, 2, 9, 30, 6, "Name{10}|Size{6}", "");  // no label: its header
        EZ_ICONBUTTON(17, 34, 9, 3, 1.5, "$copy", "");         // its tooltip
        EZ_ICONBUTTON(18, 34, 12, 3, 1.5, "$save", "");        // the label after it
        EZ_LABEL(19, 37.5, 12, 8, 1.5, "Save &|Add New", "");
        EZ_BUTTON(20, 2, 16, 10, 1.5, "&Go", "");
        EZ_CHECKBOX(21, 14, 16, 10, 1.25, "Daily", "");
        EZ_TAB(22, 1, 18, 60, 10, "Summary|Notes", "");
        EZ_SETLAYER(2);
        EZ_RICHTEXT(23, 2, 20, 50, 6, "", "");  // no label: its page
        EZ_SETLAYER(0);
        EZ_ADDTOOLTIP("N", 17);
    };
    Recorder::get().react = [](const Event& e, int&, int&) {
        if (e.msg == EZ_ToolTip && e.id == 17)
            EZ_SETTOOLTIP("Copy this Code to Clipboard");
    };
    EZ_FORM("N", "", "Names", 0, 0, 64, 30, "C");
    const struct {
        int id;
        const char* name;
    } cases[] = {
        {11, "Title"},
        {13, "Account Password"},
        {14, "Kind"},
        {16, "Name, Size"},
        {17, "Copy this Code to Clipboard"},
        {18, "Save Add New"},
        {20, "Go"},
        {21, "Daily"},
        {22, "Summary, Notes"},
        {23, "Notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(NameOf("N", c.id), c.name);
    }
}

TEST_F(UiTest, CtrlTabLeavesABoxWhereTabIsTyped) {
    openTestForm();
    QWidget* window = ezFormWindow("T");
    auto* rich = qobject_cast<QTextEdit*>(ezControlWidget("T", kRich));
    ASSERT_NE(rich, nullptr);
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // Focus is put in the rich-text box and checked before any key is sent.
    rich->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), rich);
    // Tab inserts a tab character and keeps focus. Ctrl+Tab leaves the box without typing, and
    // Shift+Tab from the next control returns to it.
    QTest::keyClick(rich, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), rich) << "Tab is typed in the box";
    EXPECT_EQ(rich->toPlainText(), "\t");
    QTest::keyClick(rich, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_NE(QApplication::focusWidget(), rich);
    EXPECT_EQ(rich->toPlainText(), "\t");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), rich) << "Shift+Tab comes back";
}

}  // namespace
