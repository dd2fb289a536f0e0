// The main window's place and size from the settings file, held to the screen:
// huge, negative, zero and non-numeric values never make a window larger than
// the screen, smaller than its minimum, or placed off the screen.
#include <gtest/gtest.h>

#include <string>

#include "base/layout_scaling.h"
#include "db/engine/sl.h"
#include "mainform/main_form.h"
#include "shell/program_reset.h"
#include "support/program_fixture.h"
#include "ui/ez.h"

namespace {

// Pixels are whole: about two of them in character units.
constexpr double kColumns = 0.35;
constexpr double kRows = 0.2;

struct PlaceCase {
    const char* name;
    const char* section;  // the lines of "[PREVSTATE]"
    // Expected size; a negative value means "the screen's room" on that axis.
    double width;
    double height;
};

class WindowPlaceTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        EZ_GETSCREENSIZE(screenWidth, screenHeight);
        // The tests' screen holds a window well above the minimum.
        ASSERT_GT(screenWidth, 150);
        ASSERT_GT(screenHeight, 45);
    }

    void StartWith(const std::string& section) {
        EZ_RESET();
        slClose();
        ResetProgramState();
        EZ_SETAPPPATH(ProgramFolder());
        WriteFile(ProgramFolder() + "kv.ini", "[PREVSTATE]\n" + section);
        StartProgram();
        ASSERT_TRUE(EZ_ISFORM(kMainForm));
    }

    double screenWidth = 0;
    double screenHeight = 0;
};

// "[PREVSTATE] W=999999 H=999999" once opened a window of 999 x 999 units.
TEST_F(WindowPlaceTest, SizeIsHeldBetweenTheMinimumAndTheScreen) {
    const PlaceCase cases[] = {
        {"huge", "W=999999\nH=999999\n", -1, -1},
        {"wider than the screen only", "W=5000\nH=40\n", -1, 40},
        {"kept when it fits", "W=140\nH=40\n", 140, 40},
        {"negative", "W=-200\nH=-50\n", 110, 33},
        {"zero", "W=0\nH=0\n", 110, 33},
        {"below the minimum", "W=50\nH=10\n", 110, 33},
        {"text", "W=wide\nH=tall\n", 110, 33},
        {"number with text after it", "W=140px\nH=40rows\n", 110, 33},
        {"empty", "W=\nH=\n", 110, 33},
        {"missing", "", 110, 33},
        {"fraction", "W=120.5\nH=35.5\n", 120.5, 35.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith(c.section);
        const WindowPlace place = MainWindowPlace();
        const double width = c.width < 0 ? place.width : c.width;
        const double height = c.height < 0 ? place.height : c.height;
        if (c.width < 0) {
            EXPECT_GT(width, 150);
            EXPECT_LE(width, screenWidth);
        }
        if (c.height < 0) {
            EXPECT_GT(height, 45);
            EXPECT_LE(height, screenHeight);
        }
        EXPECT_NEAR(place.width, width, 1e-9);
        EXPECT_NEAR(place.height, height, 1e-9);
        double shownWidth = 0;
        double shownHeight = 0;
        EZ_GETSIZE(kMainForm, shownWidth, shownHeight);
        EXPECT_NEAR(shownWidth, width, kColumns);
        EXPECT_NEAR(shownHeight, height, kRows);
    }
}

// Positions keep the whole window on the screen; a column and row that end at
// 0 centre it, like the defaults.
TEST_F(WindowPlaceTest, PlaceKeepsTheWindowOnTheScreen) {
    const struct {
        const char* name;
        const char* section;
        bool centred;
        bool atFarEdge;  // pushed back from beyond the right and bottom edges
    } cases[] = {
        {"kept", "C=10\nR=5\n", false, false},
        {"negative", "C=-40\nR=-9\n", true, false},
        {"text", "C=left\nR=top\n", true, false},
        {"beyond the screen", "C=99999\nR=99999\n", false, true},
        {"huge window far out", "C=5000\nR=5000\nW=999999\nH=999999\n", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith(c.section);
        const WindowPlace place = MainWindowPlace();
        EXPECT_EQ(place.col + place.row == 0, c.centred);
        EXPECT_GE(place.col, 0);
        EXPECT_GE(place.row, 0);
        EXPECT_LE(place.col + place.width, screenWidth);
        EXPECT_LE(place.row + place.height, screenHeight);
        if (c.atFarEdge) {
            EXPECT_GT(place.col + place.width, screenWidth - 2);
            EXPECT_GT(place.row + place.height, screenHeight - 4);
        }
        double col = 0;
        double row = 0;
        EZ_GETFORMPOS(kMainForm, col, row);
        EXPECT_GE(col, -kColumns);
        EXPECT_GE(row, -kRows);
        EXPECT_LE(col + place.width, screenWidth + kColumns);
        EXPECT_LE(row + place.height, screenHeight + kRows);
        if (!c.centred) {
            EXPECT_NEAR(col, place.col, 0.5);
        }
    }
}

// The layout scales from the size the window was opened with: a huge stored
// width does not shrink every control to nothing at the first resize.
TEST_F(WindowPlaceTest, ScalingStartsFromTheHeldSize) {
    StartWith("W=999999\nH=999999\n");
    double width = 0;
    double height = 0;
    EZ_GETSIZE(kMainForm, width, height);
    double col = 0, row = 0, listWidth = 0, listHeight = 0;
    EZ_GETSIZEC(kMainForm, mainid::kLicenceList, col, row, listWidth, listHeight);
    ASSERT_GT(listWidth, 50);

    EZ_RESIZEFORM(kMainForm, width, height);
    EZ_RESIZEFORM(kMainForm, width - 10, height);
    EZ_RESIZEFORM(kMainForm, width, height);

    double after = 0;
    double afterHeight = 0;
    EZ_GETSIZEC(kMainForm, mainid::kLicenceList, col, row, after, afterHeight);
    EXPECT_NEAR(after, listWidth, kColumns);
    EXPECT_NEAR(afterHeight, listHeight, kRows);
}

}  // namespace
