// The status bar's parts: their shares of the width, and room for a text that
// needs more than its share.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "test_form.h"
#include "ui/ez_qt_access.h"

namespace {

// The labels of the parts, left to right.
std::vector<QLabel*> Parts() {
    std::vector<QLabel*> parts;
    QWidget* bar = ezControlWidget("T", kStatus);
    // Only the bar's own labels that it shows count as parts, so a hidden label does not shift the
    // indices.
    for (QLabel* label : bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->isVisibleTo(bar)) {
            parts.push_back(label);
        }
    }
    // Child order need not follow position, so sorting by x makes parts[0] the leftmost part.
    std::sort(parts.begin(), parts.end(),
              [](QLabel* a, QLabel* b) { return a->geometry().x() < b->geometry().x(); });
    return parts;
}

TEST_F(UiTest, ANarrowPartWidensForItsTextAndTheOthersKeepTheirOrder) {
    openTestForm();
    // The shares are 70, 12 and 18, so the second part's 12 is under a third of the first part's
    // 70, as the first check expects.
    EZ_SETSBPARTS("T", kStatus, 3, "70|12|18");
    EZ_SETSBTEXT("T", kStatus, 1, "2 Titles Found");
    EZ_SETSBTEXT("T", kStatus, 3, "DB: a.db3");
    // Lets the layout settle before any width is read.
    QApplication::processEvents();
    auto parts = Parts();
    ASSERT_EQ(parts.size(), 3u);
    // Kept so it can be compared with the width once the long text is cleared.
    const int share = parts[1]->width();
    EXPECT_LT(share, parts[0]->width() / 3) << "the parts keep their shares";

    const QString text = "RegCode Copied (clears in 60 s)";
    // The macros number parts from 1, so part 2 is parts[1].
    EZ_SETSBTEXT("T", kStatus, 2, text.toStdString());
    QApplication::processEvents();
    parts = Parts();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_GE(parts[1]->width(), parts[1]->fontMetrics().horizontalAdvance(text))
        << "the whole text can be read";
    EXPECT_GT(parts[0]->width(), parts[1]->width()) << "the first part gives the room";
    EXPECT_GT(parts[2]->width(), 0);

    EZ_SETSBTEXT("T", kStatus, 2, "");
    QApplication::processEvents();
    // One pixel is allowed for rounding.
    EXPECT_LE(Parts()[1]->width(), share + 1) << "back to its share";
}

}  // namespace
