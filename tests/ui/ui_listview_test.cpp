// List views: columns, rows with hidden numbers, sorting, selection and the
// click events.
#include <QApplication>
#include <QHeaderView>
#include <QTreeView>

#include "support/driver.h"
#include "test_form.h"
#include "ui/ez_automation.h"
#include "ui/ez_qt_access.h"

namespace {

class ListViewTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        openTestForm();
        // name, size, kind; hidden number = 10 * original row + 1
        const std::vector<std::vector<std::string>> rows = {
            {"beta", "10", "b"}, {"Alpha", "9", "a"}, {"gamma", "100", "c"}, {"alpha", "1", "d"}};
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(EZ_LVADDROW("T", kList, rows[i], static_cast<long long>(10 * i + 1)), int(i));
        take();
    }
    std::vector<std::string> column(int col) {
        std::vector<std::string> out;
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
    QApplication::processEvents();  // added rows reach the view with the event loop
    ASSERT_EQ(EZ_LVCOLCOUNT("T", kList), 3);
    const QAbstractItemModel* model = view->model();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString().toStdString(), "Size");
    EXPECT_EQ(view->header()->sectionSize(0), ezUnitsToPixels(10, true));
    EXPECT_EQ(view->header()->sectionSize(2), ezUnitsToPixels(8, true));
    const auto alignment = [model](int col) {
        return model->index(0, col).data(Qt::TextAlignmentRole).toInt();
    };
    EXPECT_TRUE(alignment(0) & Qt::AlignLeft);
    EXPECT_TRUE(alignment(1) & Qt::AlignRight);
    EXPECT_TRUE(alignment(2) & Qt::AlignHCenter);
    EXPECT_EQ(model->index(2, 0).data().toString().toStdString(), "gamma");
    EXPECT_EQ(Driver().listRows("T", kList)[2], (std::vector<std::string>{"gamma", "100", "c"}));
}

TEST_F(ListViewTest, SortsAsTextIgnoringCaseAndKeepsHiddenNumbers) {
    EZ_LVSORT("T", kList, 0, 0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"Alpha", "alpha", "beta", "gamma"}));
    EXPECT_EQ(hidden(), (std::vector<long long>{11, 31, 1, 21}));
    EZ_LVSORT("T", kList, 1, 1);  // as text: "9" > "100" > "10" > "1"
    EXPECT_EQ(column(1), (std::vector<std::string>{"9", "100", "10", "1"}));
    EXPECT_EQ(hidden(), (std::vector<long long>{11, 21, 1, 31}));
    EZ_LVSORT("T", kList, 7, 0);  // no such column: unchanged
    EXPECT_EQ(column(1), (std::vector<std::string>{"9", "100", "10", "1"}));
}

TEST_F(ListViewTest, TheClickedRowFollowsItsRowThroughSorting) {
    EXPECT_EQ(EZ_LVCLICKEDROW("T", kList), -1);
    ASSERT_TRUE(EZ_SIMROWRIGHTCLICK("T", kList, 2));
    const long long clicked = EZ_LVGETHIDDEN("T", kList, 2);
    for (int dir : {0, 1}) {
        EZ_LVSORT("T", kList, 0, dir);
        const int row = EZ_LVCLICKEDROW("T", kList);
        ASSERT_GE(row, 0);
        EXPECT_EQ(EZ_LVGETHIDDEN("T", kList, row), clicked) << "direction " << dir;
    }
    EZ_CLEAR("T", kList);
    EXPECT_EQ(EZ_LVCLICKEDROW("T", kList), -1);
}

TEST_F(ListViewTest, SelectionSurvivesSortingAndIsWalkedInOrder) {
    EZ_LVSELECT("T", kList, 0, true);  // beta
    EZ_LVSELECT("T", kList, 2, true);  // gamma
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, -1), 0);
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, 0), 2);
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, 2), -1);
    EZ_LVSORT("T", kList, 0, 1);  // gamma, beta, Alpha, alpha
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, -1), 0);
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, 0), 1);
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, 1), -1);
}

TEST_F(ListViewTest, RowClickSelectsThatRowAloneAndReportsIt) {
    Driver user;
    user.rowSelect("T", kList, 0);
    user.rowClick("T", kList, 3);
    EXPECT_EQ(take(), (std::vector<Event>{Event{"T", kList, EZ_ItemClick, 3}}));
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, -1), 3);
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, 3), -1);
    EXPECT_EQ(EZ_LVCLICKEDROW("T", kList), 3);
    EXPECT_FALSE(EZ_SIMROWCLICK("T", kList, 4));
}

TEST_F(ListViewTest, RightClickSelectsAndNotifies) {
    Driver user;
    user.rowClick("T", kList, 0);
    take();
    user.rowRightClick("T", kList, 2);
    EXPECT_EQ(take(), (std::vector<Event>{Event{"T", kList, EZ_Notify, EZ_NotifyRightClick}}));
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, -1), 2);
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, 2), -1);
    EXPECT_EQ(EZ_LVCLICKEDROW("T", kList), 2);
}

TEST_F(ListViewTest, HeaderClickReportsTheColumn) {
    Driver user;
    user.headerClick("T", kList, 2);
    EXPECT_EQ(take(), (std::vector<Event>{Event{"T", kList, EZ_Change, 2}}));
    EXPECT_EQ(column(0)[0], "beta") << "the list does not sort itself";
}

TEST_F(ListViewTest, ClearEmptiesTheList) {
    EZ_LVSELECT("T", kList, 1, true);
    EZ_CLEAR("T", kList);
    EXPECT_EQ(EZ_LVROWCOUNT("T", kList), 0);
    EXPECT_EQ(EZ_LVNEXTSELECTED("T", kList, -1), -1);
    EXPECT_EQ(EZ_LVGETCELL("T", kList, 0, 0), "");
    EXPECT_EQ(EZ_LVGETHIDDEN("T", kList, 0), 0);
}

}  // namespace
