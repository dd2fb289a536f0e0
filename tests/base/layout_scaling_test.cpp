// The main window's controls grow and shrink with the window, in proportion to
// the size it was created with.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/app_context.h"
#include "base/ini_file.h"
#include "catalogue/main_window.h"
#include "support/program_fixture.h"
#include "ui/ez.h"

namespace {

struct Place {
    double col, row, w, h;
};

Place PlaceOf(int id) {
    Place p{};
    EZ_GETSIZEC(kMainForm, id, p.col, p.row, p.w, p.h);
    return p;
}

class LayoutScalingTest : public ProgramTest {
  protected:
    // A tolerance of about two pixels: places are whole pixels on screen.
    static constexpr double kColumns = 0.35;
    static constexpr double kRows = 0.2;

    void ExpectPlace(int id, const Place& expected, const char* what) {
        const Place actual = PlaceOf(id);
        EXPECT_NEAR(actual.col, expected.col, kColumns) << what << " control " << id;
        EXPECT_NEAR(actual.row, expected.row, kRows) << what << " control " << id;
        EXPECT_NEAR(actual.w, expected.w, kColumns) << what << " control " << id;
        EXPECT_NEAR(actual.h, expected.h, kRows) << what << " control " << id;
    }
};

// Places are recorded before any resize, since afterwards they would already be scaled. The 220 x
// 33 size doubles the width of the 110 x 33 size that the other tests return to and shrink
// towards. For example, a control at column 10 and width 20 should end at column 20 and width 40,
// with its row and height unchanged.
TEST_F(LayoutScalingTest, DoublingTheWidthDoublesColumnsAndWidthsOnly) {
    StartProgram();
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    // The ids are controls of the main form, and the map keyed by id holds each control's starting
    // place.
    const int ids[] = {105, 115, 145, 175, 230, 300};
    std::map<int, Place> before;
    for (int id : ids) {
        before[id] = PlaceOf(id);
    }
    EZ_RESIZEFORM(kMainForm, 220, 33);
    for (int id : ids) {
        const Place& b = before[id];
        ExpectPlace(id, Place{b.col * 2, b.row, b.w * 2, b.h}, "double width");
    }
}

// Doubling only the height (110 x 66) doubles every control's row. Only the list view's height
// doubles; the text box and the label keep their heights and widths.
TEST_F(LayoutScalingTest, TextLikeControlsKeepTheirHeightOthersScale) {
    StartProgram();
    const Place text = PlaceOf(145);   // a text box
    const Place label = PlaceOf(315);  // a label
    const Place list = PlaceOf(115);   // a list view
    EZ_RESIZEFORM(kMainForm, 110, 66);
    ExpectPlace(145, Place{text.col, text.row * 2, text.w, text.h}, "text");
    ExpectPlace(315, Place{label.col, label.row * 2, label.w, label.h}, "label");
    ExpectPlace(115, Place{list.col, list.row * 2, list.w, list.h * 2}, "list");
}

// 50 x 10 is below the minimum, so the window stays at 110 x 33. Since that matches the size it
// opened with, the list view keeps its starting place exactly.
TEST_F(LayoutScalingTest, TheWindowCannotShrinkBelowItsMinimum) {
    StartProgram();
    const Place list = PlaceOf(115);
    EZ_RESIZEFORM(kMainForm, 50, 10);
    double width = 0;
    double height = 0;
    EZ_GETSIZE(kMainForm, width, height);
    EXPECT_NEAR(width, 110, kColumns);
    EXPECT_NEAR(height, 33, kRows);
    ExpectPlace(115, list, "at the minimum");
}

// Going through 150 x 45 and back to 110 x 33 must give back every starting place within the
// tolerance, so any rounding at the middle size must not carry over.
TEST_F(LayoutScalingTest, ReturningToTheReferenceSizeRestoresEveryPlace) {
    StartProgram();
    const int ids[] = {100, 115, 150, 175, 265, 410};
    std::map<int, Place> before;
    for (int id : ids) {
        before[id] = PlaceOf(id);
    }
    EZ_RESIZEFORM(kMainForm, 150, 45);
    EZ_RESIZEFORM(kMainForm, 110, 33);
    for (int id : ids) {
        ExpectPlace(id, before[id], "restored");
    }
}

// The settings file is written before StartProgram so the window opens at 140 x 40, and that size
// becomes the base for scaling. For example, 210 / 140 = 1.5, so columns and widths grow by half
// while rows and heights stay.
TEST_F(LayoutScalingTest, ReferenceSizeComesFromTheSettingsFile) {
    WriteFile(ProgramFolder() + "kv.ini", "[PREVSTATE]\r\nC=10\r\nR=5\r\nW=140\r\nH=40\r\n");
    StartProgram();
    const Place version = PlaceOf(145);
    // The window opened at 140 x 40: at 210 x 40 the columns grow by half.
    EZ_RESIZEFORM(kMainForm, 210, 40);
    ExpectPlace(145, Place{version.col * 1.5, version.row, version.w * 1.5, version.h}, "wider");
}

}  // namespace
