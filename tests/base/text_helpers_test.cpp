// Dates, numbers and log lines as the program writes them.
#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/dates.h"
#include "base/numbers.h"
#include "base/sql_error_log.h"

namespace {
// The clock is fixed at 2014-08-31 09:05:07 for every test here. It is cleared with nullopt
// afterwards so later tests do not inherit it.
class OnAugust31 : public ::testing::Test {
  protected:
    void SetUp() override { SetClock(ClockTime{2014, 8, 31, 9, 5, 7}); }
    void TearDown() override { SetClock(std::nullopt); }
};

// Month, day and year are read with "-", "/", "." or a blank between them, or with none at all.
// Empty text gives the fixed clock's date.
TEST_F(OnAugust31, DateToYmdReadsMonthDayYear) {
    const struct {
        const char* typed;
        const char* ymd;
    } cases[] = {
        {"08-31-2014", "20140831"}, {"08/31/2014", "20140831"}, {"08.31.2014", "20140831"},
        {"08312014", "20140831"},   {"12 01 1999", "19991201"}, {"", "20140831"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateToYmd(c.typed), c.ymd) << c.typed;
    }
}

// A newline inside the statement is kept as it is; only the "\r\n" at the end closes the line.
TEST_F(OnAugust31, LogLineCarriesDateTimeAndStatement) {
    EXPECT_EQ(SqlLogLine("SELECT 1"), "08-31-2014 : 09:05:07 - SELECT 1\r\n");
    EXPECT_EQ(SqlLogLine("A\nB"), "08-31-2014 : 09:05:07 - A\nB\r\n");
}

// Only a leading decimal integer is read, after skipping leading blanks: "1.9" gives 1, and "0x10"
// gives 0 because the hex prefix is not read. Text with no digits, and empty text, give 0.
TEST(Numbers, LeadingNumberOfText) {
    const struct {
        const char* text;
        long value;
    } cases[] = {{"12", 12}, {" 7", 7},  {"-3", -3},  {"12abc", 12}, {"abc", 0},
                 {"", 0},    {"1.9", 1}, {"0x10", 0}, {"inf", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TextToLong(c.text), c.value) << c.text;
    }
    EXPECT_DOUBLE_EQ(TextToDouble("1234.50"), 1234.5);
}

// Zero counts as non-negative and gets the blank too, so signed and unsigned values take the same
// width.
TEST(Numbers, SignedNumberTextHasBlankBeforeNonNegative) {
    EXPECT_EQ(SignedNumberText(14), " 14");
    EXPECT_EQ(SignedNumberText(0), " 0");
    EXPECT_EQ(SignedNumberText(-1), "-1");
}
}  // namespace
