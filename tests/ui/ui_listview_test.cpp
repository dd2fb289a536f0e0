// List views: columns, rows with hidden numbers, sorting, selection and the
// click events.
#include <QApplication>
#include <QHeaderView>
#include <QLocale>
#include <QTest>
#include <QTreeView>
#include <cmath>

#include "support/driver.h"
#include "test_form.h"
#include "ui/ez_automation.h"
#include "ui/ez_qt_access.h"

namespace {

class ListViewTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // Each EZ_LVADDROW call returns the index of the new row, 0 to 3. The hidden numbers come
        // out as beta 1, Alpha 11, gamma 21 and alpha 31, the values the sorting and finding tests
        // trace.
        openTestForm();
        // name, size, kind; hidden number = 10 * original row + 1
        const std::vector<std::vector<std::string>> rows = {
            {"beta", "10", "b"}, {"Alpha", "9", "a"}, {"gamma", "100", "c"}, {"alpha", "1", "d"}};
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(EZ_LVADDROW("T", kList, rows[i], static_cast<long long>(10 * i + 1)), int(i));
        // Drops the events that adding the rows recorded.
        take();
    }
    std::vector<std::string> column(int col) {
        std::vector<std::string> out;
        // Reads through the EZ API in the current display order, so the result reflects any sort
        // done before the call.
        for (int r = 0; r < EZ_LVROWCOUNT("T", kList); ++r)
            out.push_back(EZ_LVGETCELL("T", kList, r, col));
        return out;
    }
    std::vector<long long> hidden() {
        std::vector<long long> out;
        for (int r = 0; r < EZ_LVROWCOUNT("T", kList); ++r)
            out.push_back(EZ_LVGETHIDDEN("T", kList, r));
        return out;
    }
};

TEST_F(ListViewTest, ColumnsFromTheFormat) {
    auto* view = qobject_cast<QTreeView*>(ezControlWidget("T", kList));
    ASSERT_NE(view, nullptr);
    // The column ratio 10/8 compares the widths the test form's format gives columns 0 and 2.
    // Column 0 must also be at least its 10 units in pixels.
    QApplication::processEvents();  // added rows reach the view with the event loop
    ASSERT_EQ(EZ_LVCOLCOUNT("T", kList), 3);
    const QAbstractItemModel* model = view->model();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString().toStdString(), "Size");
    // The list is wider than its columns: they share the room in the
    // proportions of the format.
    const double ratio = double(view->header()->sectionSize(0)) / view->header()->sectionSize(2);
    EXPECT_NEAR(ratio, 10.0 / 8.0, 0.05);
    EXPECT_GE(view->header()->sectionSize(0), ezUnitsToPixels(10, true));
    const auto alignment = [model](int col) {
        return model->index(0, col).data(Qt::TextAlignmentRole).toInt();
    };
    // Alignment flags are tested with & because the role may combine them with vertical flags.
    EXPECT_TRUE(alignment(0) & Qt::AlignLeft);
    EXPECT_TRUE(alignment(1) & Qt::AlignRight);
    EXPECT_TRUE(alignment(2) & Qt::AlignHCenter);
    EXPECT_EQ(model->index(2, 0).data().toString().toStdString(), "gamma");
    // Driver reads row 2 as a user would see it, which must agree with the model.
    EXPECT_EQ(Driver().listRows("T", kList)[2], (std::vector<std::string>{"gamma", "100", "c"}));
}

TEST_F(ListViewTest, SortsAsTextIgnoringCaseAndKeepsHiddenNumbers) {
    // Sorting column 0 ascending without regard to case gives Alpha (11), alpha (31), beta (1) and
    // gamma (21). "Alpha" and "alpha" tie and keep the order in which they were added.
    EZ_LVSORT("T", kList, 0, 0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"Alpha", "alpha", "beta", "gamma"}));
    EXPECT_EQ(hidden(), (std::vector<long long>{11, 31, 1, 21}));
    // Direction 1 is descending. As text, ascending order is "1" < "10" < "100" < "9", so
    // descending gives Alpha's "9" (11), gamma's "100" (21), beta's "10" (1) and alpha's "1" (31).
    EZ_LVSORT("T", kList, 1, 1);  // as text: "9" > "100" > "10" > "1"
    EXPECT_EQ(column(1), (std::vector<std::string>{"9", "100", "10", "1"}));
    EXPECT_EQ(hidden(), (std::vector<long long>{11, 21, 1, 31}));
    EZ_LVSORT("T", kList, 7, 0);  // no such column: unchanged
    EXPECT_EQ(column(1), (std::vector<std::string>{"9", "100", "10", "1"}));
}

// Text sorts as readers of the user's language expect: the C locale by the
// order common to all languages, others with their own letters (Swedish and
// Danish put their vowels after z, Danish reads "aa" as "å", Spanish has ñ
// after n). Case never decides; a text of broken UTF-8 still sorts.
TEST_F(ListViewTest, SortsByTheCollationOfTheUsersLocale) {
    const QLocale before;
    const std::vector<std::string> titles = {"Zeta", "Ödla", "nube", "Aarhus", "Ñandú", "Ärlig"};
    const struct {
        const char* locale;
        std::vector<std::string> ascending;
    } cases[] = {
        {"C", {"Aarhus", "Ärlig", "Ñandú", "nube", "Ödla", "Zeta"}},
        {"de_DE", {"Aarhus", "Ärlig", "Ñandú", "nube", "Ödla", "Zeta"}},
        {"sv_SE", {"Aarhus", "Ñandú", "nube", "Zeta", "Ärlig", "Ödla"}},
        {"da_DK", {"Ñandú", "nube", "Zeta", "Ärlig", "Ödla", "Aarhus"}},
        {"es_ES", {"Aarhus", "Ärlig", "nube", "Ñandú", "Ödla", "Zeta"}},
    };
    for (const auto& c : cases) {
        // The default locale is set before the rows are added and sorted, so the sort must read
        // the locale at sort time.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EZ_CLEAR("T", kList);
        for (size_t i = 0; i < titles.size(); ++i)
            EZ_LVADDROW("T", kList, {titles[i], "", ""}, static_cast<long long>(i));
        EZ_LVSORT("T", kList, 0, 0);
        EXPECT_EQ(column(0), c.ascending) << c.locale;
        EZ_LVSORT("T", kList, 0, 1);
        // All six titles differ, so the descending order must be the exact reverse of the
        // ascending one.
        EXPECT_EQ(column(0), std::vector<std::string>(c.ascending.rbegin(), c.ascending.rend()))
            << c.locale << " descending";
    }
    QLocale::setDefault(before);

    EZ_CLEAR("T", kList);
    // "b" and "B" tie because case never decides, and they keep their order of insertion. "a" is
    // expected before the row holding invalid bytes.
    for (const char* text : {"b", "A\xff\xfez", "a", "B"})
        EZ_LVADDROW("T", kList, {text, "", ""}, 0);
    EZ_LVSORT("T", kList, 0, 0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"a", "A\xff\xfez", "b", "B"}));
}

TEST_F(ListViewTest, TheClickedRowFollowsItsRowThroughSorting) {
    // Before any click the clicked row is -1.
    EXPECT_EQ(EZ_LVCLICKEDROW("T", kList), -1);
    ASSERT_TRUE(EZ_SIMROWRIGHTCLICK("T", kList, 2));
    // Row 2 is gamma, hidden number 21. Each sort moves the row, and the clicked index must follow
    // it to wherever 21 now sits.
    const long long clicked = EZ_LVGETHIDDEN("T", kList, 2);
    for (int dir : {0, 1}) {
        EZ_LVSORT("T", kList, 0, dir);
        const int row = EZ_LVCLICKEDROW("T", kList);
        ASSERT_GE(row, 0);
        EXPECT_EQ(EZ_LVGETHIDDEN("T", kList, row), clicked) << "direction " << dir;
    }
    EZ_CLEAR("T", kList);
    // Clearing the list resets the clicked row to -1.
    EXPECT_EQ(EZ_LVCLICKEDROW("T", kList), -1);
}

TEST_F(ListViewTest, SelectionSurvivesSortingAndIsWalkedInOrder) {
    EZ_LVSELECT("T", kList, 0, true);  // beta
    EZ_LVSELECT("T", kList, 2, true);  // gamma
    // The walk starts at -1, and each call returns the next selected row after the given one, or
    // -1 at the end.
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, -1), 0);
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, 0), 2);
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, 2), -1);
    EZ_LVSORT("T", kList, 0, 1);  // gamma, beta, Alpha, alpha
    // After the descending sort, gamma sits at row 0 and beta at row 1, so the selection moved
    // with its rows.
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, -1), 0);
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, 0), 1);
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, 1), -1);
}

TEST_F(ListViewTest, RowClickSelectsThatRowAloneAndReportsIt) {
    Driver user;
    // The earlier selection of row 0 must be dropped by the plain click on row 3.
    user.rowSelect("T", kList, 0);
    user.rowClick("T", kList, 3);
    EXPECT_EQ(take(), (std::vector<Event>{Event{"T", kList, EZ_ItemClick, 3}}));
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, -1), 3);
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, 3), -1);
    EXPECT_EQ(EZ_LVCLICKEDROW("T", kList), 3);
    // Only rows 0 to 3 exist, so a click on row 4 is refused.
    EXPECT_FALSE(EZ_SIMROWCLICK("T", kList, 4));
}

TEST_F(ListViewTest, RightClickSelectsAndNotifies) {
    Driver user;
    user.rowClick("T", kList, 0);
    take();
    user.rowRightClick("T", kList, 2);
    // A right click reports EZ_Notify with EZ_NotifyRightClick as its value, not EZ_ItemClick, and
    // it still moves the selection and the clicked row.
    EXPECT_EQ(take(), (std::vector<Event>{Event{"T", kList, EZ_Notify, EZ_NotifyRightClick}}));
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, -1), 2);
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, 2), -1);
    EXPECT_EQ(EZ_LVCLICKEDROW("T", kList), 2);
}

TEST_F(ListViewTest, HeaderClickReportsTheColumn) {
    Driver user;
    user.headerClick("T", kList, 2);
    // EZ_Change carries the column index, and the order of the rows is left to the program.
    EXPECT_EQ(take(), (std::vector<Event>{Event{"T", kList, EZ_Change, 2}}));
    EXPECT_EQ(column(0)[0], "beta") << "the list does not sort itself";
}

TEST_F(ListViewTest, ClearEmptiesTheList) {
    EZ_LVSELECT("T", kList, 1, true);
    EZ_CLEAR("T", kList);
    EXPECT_EQ(EZ_LVROWCOUNT("T", kList), 0);
    // After a clear, reads past the end give an empty text and 0 rather than failing.
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, -1), -1);
    EXPECT_EQ(EZ_LVGETCELL("T", kList, 0, 0), "");
    EXPECT_EQ(EZ_LVGETHIDDEN("T", kList, 0), 0);
}

TEST_F(ListViewTest, EveryRowIsOneLineHighWhateverItsText) {
    EZ_CLEAR("T", kList);
    EZ_LVADDROW("T", kList, {"plain", "1", "a"}, 1);
    // The view shows "\n" as one space and "\r\n" as two, so the row stays one line high. The
    // stored cell and the tooltip keep the breaks.
    EZ_LVADDROW("T", kList, {"first line\nsecond line\r\nthird", "2", "b"}, 2);
    EZ_LVADDROW("T", kList, {"also plain", "3", "c"}, 3);
    auto* view = qobject_cast<QTreeView*>(ezControlWidget("T", kList));
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();
    const auto heights = [view] {
        std::vector<int> out;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            out.push_back(view->visualRect(view->model()->index(row, 0)).height());
        return out;
    };
    // The first row's height is taken as the plain height, and every row must match it.
    const std::vector<int> plain(3, heights()[0]);
    EXPECT_EQ(heights(), plain);
    EXPECT_EQ(view->model()->index(1, 0).data().toString().toStdString(),
              "first line second line  third");
    // The stored text and the tip keep the lines.
    EXPECT_EQ(EZ_LVGETCELL("T", kList, 1, 0), "first line\nsecond line\r\nthird");
    EXPECT_EQ(view->model()->index(1, 0).data(Qt::ToolTipRole).toString().count('\n'), 2);
    // Re-sorting, which puts the long row first, changes no height.
    for (int dir : {0, 1}) {
        EZ_LVSORT("T", kList, 0, dir);
        QApplication::processEvents();
        EXPECT_EQ(heights(), plain) << "direction " << dir;
    }
}

TEST_F(ListViewTest, TheSortedColumnShowsTheSortArrow) {
    auto* view = qobject_cast<QTreeView*>(ezControlWidget("T", kList));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->header()->isSortIndicatorShown()) << "nothing sorted yet";
    // Direction 1 maps to Qt::DescendingOrder. The arrow is checked only after the program's own
    // EZ_LVSORT, never straight after the header click.
    EZ_LVSORT("T", kList, 1, 1);
    EXPECT_TRUE(view->header()->isSortIndicatorShown());
    EXPECT_EQ(view->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(view->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // A header click moves the arrow only when the program sorts.
    Driver().headerClick("T", kList, 2);
    EZ_LVSORT("T", kList, 2, 0);
    EXPECT_EQ(view->header()->sortIndicatorSection(), 2);
    EXPECT_EQ(view->header()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(ListViewTest, ColumnsShareExtraWidthAndKeepTheirFormatWidthsWhenNarrow) {
    auto* view = qobject_cast<QTreeView*>(ezControlWidget("T", kList));
    ASSERT_NE(view, nullptr);
    const auto total = [view] {
        int sum = 0;
        for (int c = 0; c < view->header()->count(); ++c)
            sum += view->header()->sectionSize(c);
        return sum;
    };
    for (double width : {60.0, 100.0}) {
        // Resizes the list to the given width in units. At 60 and 100 units the columns must fill
        // the viewport exactly and keep the 10:6 ratio of their format widths.
        EZ_RESIZEC("T", kList, 2, 10, width, 8);
        QApplication::processEvents();
        EXPECT_EQ(total(), view->viewport()->width()) << "width " << width;
        EXPECT_NEAR(double(view->header()->sectionSize(0)) / view->header()->sectionSize(1),
                    10.0 / 6.0, 0.05);
    }
    // At 12 units the list is narrower than the 16 units its first two columns need, so the
    // columns keep their format widths instead of shrinking.
    EZ_RESIZEC("T", kList, 2, 10, 12, 8);  // narrower than the columns
    QApplication::processEvents();
    EXPECT_EQ(view->header()->sectionSize(0), ezUnitsToPixels(10, true));
    EXPECT_EQ(view->header()->sectionSize(1), ezUnitsToPixels(6, true));
}

TEST_F(ListViewTest, ReturnOnTheCurrentRowActsAsAClickOnIt) {
    // The window is activated so that keys sent to the view are handled. Return and keypad Enter
    // both report EZ_ItemClick on current row 2.
    QWidget* window = ezFormWindow("T");
    window->activateWindow();
    QApplication::setActiveWindow(window);
    auto* view = qobject_cast<QTreeView*>(ezControlWidget("T", kList));
    ASSERT_NE(view, nullptr);
    EZ_LVSELECT("T", kList, 2, true);
    take();
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(take(), (std::vector<Event>{Event{"T", kList, EZ_ItemClick, 2}}));
    EXPECT_EQ(EZ_LVCLICKEDROW("T", kList), 2);
    QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(take(), (std::vector<Event>{Event{"T", kList, EZ_ItemClick, 2}}));
}

TEST_F(ListViewTest, FindsARowByItsHiddenNumber) {
    // Returns the row's current index: gamma (21) is at 2 before the sort and at 3 after the
    // ascending one. An unknown number gives -1.
    EXPECT_EQ(EZ_LVFINDHIDDEN("T", kList, 21), 2);
    EZ_LVSORT("T", kList, 0, 0);  // Alpha, alpha, beta, gamma
    EXPECT_EQ(EZ_LVFINDHIDDEN("T", kList, 21), 3);
    EXPECT_EQ(EZ_LVFINDHIDDEN("T", kList, 5), -1);
}

}  // namespace

namespace {

// The colour a cell is drawn in and the text a hover shows, as the view asks.
QColor drawnColour(int row) {
    // Looks the view up on each call and processes events, so that a change of look reaches the
    // model before ForegroundRole is read. An unmarked row yields an invalid QColor.
    auto* view = qobject_cast<QTreeView*>(ezControlWidget("T", kList));
    QApplication::processEvents();
    return view->model()->index(row, 0).data(Qt::ForegroundRole).value<QColor>();
}

TEST_F(ListViewTest, MarkedRowsKeepColourAndTooltipThroughSortingUntilCleared) {
    EZ_LVSETROWLOOK("T", kList, 2, 0xC62828, "Expired on 01/02/2026");  // gamma
    EXPECT_EQ(EZ_LVGETROWCOLOR("T", kList, 2), 0xC62828);
    EXPECT_EQ(drawnColour(2), QColor(0xC6, 0x28, 0x28));
    // A marked row's tip is the mark text, a newline, then the cell's own text. An unmarked row
    // shows its cell text alone, and its colour reads as -1.
    EXPECT_EQ(EZ_LVGETCELLTIP("T", kList, 2, 0), "Expired on 01/02/2026\ngamma");
    EXPECT_EQ(EZ_LVGETROWCOLOR("T", kList, 0), -1);
    EXPECT_FALSE(drawnColour(0).isValid()) << "unmarked rows keep the list's colour";
    EXPECT_EQ(EZ_LVGETCELLTIP("T", kList, 0, 0), "beta");

    EZ_LVSORT("T", kList, 0, 1);  // gamma, beta, Alpha, alpha
    ASSERT_EQ(EZ_LVGETCELL("T", kList, 0, 0), "gamma");
    // The mark follows gamma to row 0. The column 1 tip pairs the mark with that cell's "100".
    EXPECT_EQ(EZ_LVGETROWCOLOR("T", kList, 0), 0xC62828);
    EXPECT_EQ(EZ_LVGETROWCOLOR("T", kList, 2), -1);
    EXPECT_EQ(EZ_LVGETCELLTIP("T", kList, 0, 1), "Expired on 01/02/2026\n100");

    // A mark with neither colour nor text is taken away.
    EZ_LVSETROWLOOK("T", kList, 0, -1, "");
    EXPECT_EQ(EZ_LVGETROWCOLOR("T", kList, 0), -1);
    EXPECT_EQ(EZ_LVGETCELLTIP("T", kList, 0, 0), "gamma");

    EZ_LVSETROWLOOK("T", kList, 1, 0xA65F00, "soon");
    // EZ_CLEAR drops the marks together with the rows, so the new row 0 is unmarked.
    EZ_CLEAR("T", kList);
    EXPECT_EQ(EZ_LVADDROW("T", kList, {"new"}, 1), 0);
    EXPECT_EQ(EZ_LVGETROWCOLOR("T", kList, 0), -1) << "the mark went with the old rows";
    EXPECT_EQ(EZ_LVGETCELLTIP("T", kList, 0, 0), "new");
}

TEST_F(ListViewTest, MarkColoursStayReadableOnADarkBackground) {
    auto* view = qobject_cast<QTreeView*>(ezControlWidget("T", kList));
    ASSERT_NE(view, nullptr);
    EZ_LVSETROWLOOK("T", kList, 0, 0xC62828, "red");
    EZ_LVSETROWLOOK("T", kList, 1, 0xA65F00, "amber");
    // The contrast of WCAG 2: (lighter + 0.05) / (darker + 0.05) of relative luminance.
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            // Converts an sRGB channel to linear light: a straight segment up to 0.03928, then a
            // 2.4 power curve. For example, 0.5 becomes (0.555 / 1.055)^2.4 ≈ 0.214.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const auto contrast = [&](const QColor& a, const QColor& b) {
        const double la = luminance(a), lb = luminance(b);
        // For white on black, (1 + 0.05) / (0 + 0.05) = 21, the highest ratio possible. The test
        // needs at least 4.5 against each base.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    // One light base and two dark ones. The drawn colour may change with the base, but
    // EZ_LVGETROWCOLOR must report what is drawn, masked to 24 bits.
    for (const QColor base :
         {QColor(Qt::white), QColor(0x2b, 0x2b, 0x2b), QColor(0x1e, 0x1e, 0x1e)}) {
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, base);
        view->setPalette(palette);
        for (int row : {0, 1}) {
            const QColor drawn = drawnColour(row);
            EXPECT_EQ(long(drawn.rgb() & 0xFFFFFF), EZ_LVGETROWCOLOR("T", kList, row));
            EXPECT_GE(contrast(drawn, base), 4.5)
                << "row " << row << " on " << base.name().toStdString();
            // Still red and amber: the hue is kept.
            const QColor asked = QColor(QRgb(row == 0 ? 0xC62828 : 0xA65F00));
            // The hue must stay within 0.02 of the colour asked for, so only lightness is
            // adjusted.
            EXPECT_NEAR(drawn.hslHueF(), asked.hslHueF(), 0.02) << "row " << row;
        }
    }
}

}  // namespace
