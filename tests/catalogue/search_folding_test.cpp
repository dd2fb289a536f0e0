// The search as people read text: case and accents ignored in every script Qt
// knows, as the title, the device, the comments are stored.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "mainform/main_form.h"
#include "ui/ez.h"
#include "ui/ez_text.h"

namespace {

// Runs EZ_FOLDTEXT into a string that starts empty and returns it, so each case compares one value
// and no result carries over between cases.
std::string Folded(const std::string& text) {
    std::string folded;
    EZ_FOLDTEXT(text, folded);
    return folded;
}

// Upper and lower case fold alike, and "ß" becomes two letters, so "Straße" and "STRASSE" both
// give "strasse"; "Ø", the CJK text, digits and punctuation keep their letters and are only
// lowered where they have case.
TEST(FoldText, CaseAndAccentsGoTheLettersStay) {
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"Anaïs", "anais"},
        {"ANAÏS", "anais"},
        {"Straße", "strasse"},
        {"STRASSE", "strasse"},
        {"Ségolène", "segolene"},
        {"ÉCOLE Ø", "ecole ø"},
        {"Ωμέγα", "ωμεγα"},
        {"ΩΜΈΓΑ", "ωμεγα"},
        {"Дёмин", "демин"},
        {"ДЁМИН", "демин"},
        {"ﬁle", "file"},  // a ligature is its letters
        {"東京 2013", "東京 2013"},
        {"Plain ASCII-123_%", "plain ascii-123_%"},
        {"", ""},
    };
    // Streaming the input into the failure message names the case that failed.
    for (const auto& c : cases) {
        EXPECT_EQ(Folded(c.text), c.folded) << c.text;
    }
}

class SearchFoldingTest : public CatalogueTest {
  protected:
    // The base SetUp runs first so that Start opens the main form on the catalogue the fixture has
    // just made.
    void SetUp() override {
        CatalogueTest::SetUp();
        Start();
    }
    void Search(const std::string& text) {
        ASSERT_TRUE(user.type(kMainForm, mainid::kSearchText, text));
        ASSERT_TRUE(user.click(kMainForm, mainid::kSearchButton));
    }
    // A set makes a search's result compare without regard to the list's order; two licences of
    // one title count once.
    std::set<std::string> ListedTitles() const {
        const auto titles = ListColumn(0);
        return {titles.begin(), titles.end()};
    }
};

// "munchen" finds "Plain" through its comments, not its title. "sé no" finds "Ségolène Notes" even
// though "se no" is not a run of its folded letters, so each word is matched on its own. "s"
// misses "Ωμέγα Backup" and "Plain" because neither holds an s.
TEST_F(SearchFoldingTest, AccentedAndNonLatinTitlesFindOneAnother) {
    AddTitle("Anaïs Studio");
    AddTitle("Straße Maps");
    AddTitle("Ségolène Notes");
    AddTitle("Sublime Text");
    AddTitle("Ωμέγα Backup");
    AddTitle("Дёмин Tools");
    AddLicence({{"title", "Plain"}, {"Comments", "bought in MÜNCHEN"}, {"copy", "1"}});
    const struct {
        const char* text;
        std::set<std::string> titles;
    } cases[] = {
        {"anais", {"Anaïs Studio"}},
        {"ANAÏS", {"Anaïs Studio"}},
        {"Anaïs", {"Anaïs Studio"}},
        {"STRASSE", {"Straße Maps"}},
        {"straße", {"Straße Maps"}},
        {"segolene", {"Ségolène Notes"}},
        {"ΩΜΕΓΑ", {"Ωμέγα Backup"}},
        {"демин", {"Дёмин Tools"}},
        {"munchen", {"Plain"}},
        {"s", {"Anaïs Studio", "Straße Maps", "Ségolène Notes", "Sublime Text", "Дёмин Tools"}},
        {"sé no", {"Ségolène Notes"}},
        {"zzz", {}},
    };
    for (const auto& c : cases) {
        Search(c.text);
        EXPECT_EQ(ListedTitles(), c.titles) << c.text;
    }
}

// Sorting by title reads letters before accents; a search shows its matches in
// the order the header shows, in either direction.
TEST_F(SearchFoldingTest, SortReadsLettersFirstAndASearchKeepsTheHeadersOrder) {
    // Case and accents are ignored first, which puts "apple" before "Éclair" before "Zeta". The
    // accent only breaks the tie between the two Segolene titles, and the plain one comes first.
    for (const char* title : {"Sublime Text", "Ségolène Notes", "Zeta", "apple", "Éclair",
                              "Straße Maps", "Segolene Notes"}) {
        AddTitle(title);
    }
    const std::vector<std::string> ascending = {
        "apple",        "Éclair", "Segolene Notes", "Ségolène Notes", "Straße Maps",
        "Sublime Text", "Zeta"};
    EXPECT_EQ(ListColumn(0), ascending) << "the list starts sorted by title";

    // The four matches keep the ascending order the header shows.
    Search("s");
    EXPECT_EQ(ListColumn(0), (std::vector<std::string>{"Segolene Notes", "Ségolène Notes",
                                                       "Straße Maps", "Sublime Text"}));

    ASSERT_TRUE(user.headerClick(kMainForm, mainid::kLicenceList, 0));  // turned round
    // Every title holds an e, so all seven are listed, exactly the reverse of the ascending order.
    Search("e");
    EXPECT_EQ(ListColumn(0),
              (std::vector<std::string>{"Zeta", "Sublime Text", "Straße Maps", "Ségolène Notes",
                                        "Segolene Notes", "Éclair", "apple"}));
}

}  // namespace
