// The checks and conversions the detail page applies to typed values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "catalogue/detail_view.h"
#include "catalogue/licence_list.h"
#include "catalogue/save_record.h"
#include "util/text.h"

namespace {
class InAugust2014 : public ::testing::Test {
  protected:
    void SetUp() override { SetClock(ClockTime{2014, 8, 31, 12, 0, 0}); }
    void TearDown() override { SetClock(std::nullopt); }
};

TEST_F(InAugust2014, CompleteDateFillsInTodayAndChecksTheCalendar) {
    const struct {
        const char* typed;
        const char* ymd;  // "" = refused
    } cases[] = {
        {"", "20140831"},
        {"5", "20140805"},
        {"0831", "20140831"},
        {"08312014", "20140831"},
        {"12/31", "20141231"},
        {"8/31", ""},
        {"02/29/2013", ""},
        {"02/29/2012", "20120229"},
        {"02/29/1900", ""},
        {"02/29/2000", "20000229"},
        {"01/01/1581", ""},
        {"01/01/1582", "15820101"},
        {"13/01/2014", ""},
        {"04/31/2014", ""},
        {"04/30/2014", "20140430"},
        {"00/10/2014", ""},
        // Six digits: MMDDYY, years up to ten ahead in this century.
        {"123114", "20141231"},
        {"010120", "20200101"},
        {"031524", "20240315"},
        {"010125", "19250101"},
        {"123199", "19991231"},
        {"023014", ""},
        {"ab/cd/efgh", ""},
        {"1/1/2014", ""},
        {"12.25.2014", "20141225"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompleteDate(c.typed), c.ymd) << "typed: " << c.typed;
    }
}

TEST_F(InAugust2014, YmdToMdyFormatsStoredDates) {
    EXPECT_EQ(YmdToMdy("20140831"), "08/31/2014");
    EXPECT_EQ(YmdToMdy("20151231"), "12/31/2015");
    EXPECT_EQ(YmdToMdy(""), "08-31-2014");
    // A stored date that is not eight digits is shown as it is stored.
    for (const char* stored : {"2021-03-15", "3/15/2021", "2014083", "201408311", "2014o831"}) {
        EXPECT_EQ(YmdToMdy(stored), stored);
    }
}

TEST(Amounts, FormattedWithThousandsAndCents) {
    const struct {
        const char* number;
        const char* shown;
    } cases[] = {{"", "$0.00"},
                 {"0", "$0.00"},
                 {"1234.5", "$1,234.50"},
                 {"1234.50", "$1,234.50"},
                 {"1000000", "$1,000,000.00"},
                 {"999.999", "$1,000.00"},
                 {"12", "$12.00"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatAmount(c.number), c.shown) << c.number;
    }
    EXPECT_EQ(CleanAmount("$1,234.50"), "1234.50");
    EXPECT_EQ(FormatAmount(CleanAmount("$1,234.50")), "$1,234.50");
}

TEST(TrimBlanks, TrimsBlanksOnly) {
    EXPECT_EQ(TrimBlanks("  O'Brien's \"Best\"  "), "O'Brien's \"Best\"");
    EXPECT_EQ(TrimBlanks("\tkey\t "), "\tkey\t");
    EXPECT_EQ(TrimBlanks(""), "");
    EXPECT_EQ(TrimBlanks("   "), "");
}

TEST(SearchSql, OnePatternPerDistinctWordWithItsWildcardsEscaped) {
    const std::string like = " LIKE ?1 ESCAPE '\\'";
    // The searched columns are folded (case and accents) in one call per row...
    const std::string folded =
        "kv_folded_text(title, version, InstOnDevice, OrderNumber, "
        "Seller_Info, Seller_Website, Comments)" +
        like + " OR ";
    // ...or one by one when a word holds the character that joins them.
    std::string foldedApart;
    for (const char* column : {"title", "version", "InstOnDevice", "OrderNumber", "Seller_Info",
                               "Seller_Website", "Comments"}) {
        foldedApart += std::string("kv_folded_text(") + column + ")" + like + " OR ";
    }
    std::string codes, readableCodes;
    for (const char* column : {"RegKey", "KeyType1_Value", "KeyType2_Value", "KeyType3_Value"}) {
        codes += std::string(column) + like + " OR ";
        readableCodes += std::string("kv_plain_codes(") + column + ")" + like + " OR ";
    }
    const auto withoutLastOr = [](const std::string& text) {
        return text.substr(0, text.size() - 4);
    };
    EXPECT_EQ(BuildSearchSql("office"),
              "SELECT * FROM licenses WHERE (" + folded + withoutLastOr(codes) + ")");
    // Under a password the four readable codes are compared in one text...
    EXPECT_EQ(BuildSearchSql("office", true),
              "SELECT * FROM licenses WHERE (" + folded +
                  "kv_plain_codes(RegKey, KeyType1_Value, KeyType2_Value, KeyType3_Value)" + like +
                  ")");
    // ...unless a word holds the character that joins them: then one by one.
    EXPECT_EQ(BuildSearchSql("a\x1f"
                             "b",
                             true),
              "SELECT * FROM licenses WHERE (" + foldedApart + withoutLastOr(readableCodes) + ")");
    const std::string two = BuildSearchSql("office 2010");
    EXPECT_NE(two.find(" AND "), std::string::npos);
    EXPECT_NE(two.find("?2 "), std::string::npos);
    EXPECT_EQ(two.find("?3"), std::string::npos);
    const struct {
        const char* text;
        std::vector<std::string> patterns;
    } cases[] = {
        // Two blanks in a row give an empty word, which is kept.
        {"a  b", {"%%", "%a%", "%b%"}},
        {"b a b", {"%a%", "%b%"}},
        {"it's", {"%it's%"}},
        {"50%_off\\", {"%50\\%\\_off\\\\%"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchPatterns(c.text), c.patterns) << c.text;
    }
}
}  // namespace
