// The list page: counts, the category filter, the word search, sorting, opening
// a row and the tip box, as the user meets them.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "protection/code_cipher.h"

namespace {

using Strings = std::vector<std::string>;

// Starts the program with Password(), which subclasses override to start with a password set.
class LicenceListTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        Start(Password());
    }
    // Empty by default, so the catalogue starts without a password.
    virtual std::string Password() const { return ""; }
    // Types the text and clicks the search button, as the user does. A failure of either step
    // aborts the calling test.
    void Search(const std::string& text) {
        ASSERT_TRUE(user.type(kMainForm, mainid::kSearchText, text));
        ASSERT_TRUE(user.click(kMainForm, mainid::kSearchButton));
    }
    // Returns column 0 as a set, so comparisons ignore row order and collapse duplicate titles.
    std::set<std::string> ListedTitles() const {
        const auto titles = ListColumn(0);
        return {titles.begin(), titles.end()};
    }
};

TEST_F(LicenceListTest, CountTextNamesTheNumberOfTitles) {
    // A count of zero still uses the singular "Title".
    EXPECT_EQ(Status(1), "0 Title Found");
    const struct {
        int rows;
        const char* text;
    } cases[] = {{1, "1 Title Found"}, {2, "2 Titles Found"}, {12, "12 Titles Found"}};
    // added carries over between cases, so titles are only ever added. The counts 1, 2 and 12 are
    // reached in turn, with titles numbered from 1.
    int added = 0;
    for (const auto& c : cases) {
        while (added < c.rows) {
            AddTitle("Title " + std::to_string(++added));
        }
        EXPECT_EQ(Status(1), c.text);
        // The list's row count matches the number in the status text.
        EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList), c.rows);
    }
}

TEST_F(LicenceListTest, RowShowsFiveColumnsAndCarriesTheSwid) {
    // IdOf looks up the Category_ID of a Description and returns it as a string, ready to go into
    // Columns.
    const long long swid =
        AddLicence({{"title", "Photo Editor"},
                    {"version", "2.5"},
                    {"CategoryID", IdOf("Categories", "Category_ID", "Description", "Utilities")},
                    {"RegKey", "PE-1234"},
                    {"Comments", "bought twice"}});
    const auto rows = user.listRows(kMainForm, mainid::kLicenceList);
    ASSERT_EQ(rows.size(), 1u);
    // The five shown columns are title, version, category description, RegKey and Comments.
    EXPECT_EQ(rows[0], (Strings{"Photo Editor", "2.5", "Utilities", "PE-1234", "bought twice"}));
    // The swid rides on the row as a hidden value and is not shown in any column.
    EXPECT_EQ(EZ_LVGETHIDDEN(kMainForm, mainid::kLicenceList, 0), swid);
}

TEST_F(LicenceListTest, MissingOrRemovedCategoryShowsUndefinded) {
    // Covers three ways to have no usable category: an id with no Categories row, no CategoryID at
    // all, and a category deleted after use. All three show the same text in column 2.
    AddLicence({{"title", "Gone"}, {"CategoryID", "99"}});
    AddLicence({{"title", "None"}});
    const long long games = std::stoll(IdOf("Categories", "Category_ID", "Description", "Games"));
    AddLicence({{"title", "Removed"}, {"CategoryID", std::to_string(games)}});
    // The category is deleted straight from the table, so the list must be refilled to show the
    // change.
    ASSERT_EQ(slExe("DELETE FROM Categories WHERE Category_ID = " + std::to_string(games), "E"), 0);
    FillLicenceList();
    for (const char* title : {"Gone", "None", "Removed"}) {
        const int row = RowOf(title);
        ASSERT_GE(row, 0) << title;
        EXPECT_EQ(EZ_LVGETCELL(kMainForm, mainid::kLicenceList, row, 2), "Undefinded") << title;
    }
}

TEST_F(LicenceListTest, CategoryFilterListsOnlyThatCategoryAndAllListsEverything) {
    const std::string games = IdOf("Categories", "Category_ID", "Description", "Games");
    const std::string tools = IdOf("Categories", "Category_ID", "Description", "Utilities");
    AddTitle("Chess", games);
    AddTitle("Solitaire", games);
    AddTitle("Zipper", tools);

    // EZ_FINDITEM returns the entry's index. Entry 0 is {All}, so Games must sit above 0.
    const int gamesEntry = EZ_FINDITEM(kMainForm, mainid::kCategoryFilter, "Games");
    ASSERT_GT(gamesEntry, 0);
    ASSERT_TRUE(user.pick(kMainForm, mainid::kCategoryFilter, gamesEntry));
    EXPECT_EQ(ListedTitles(), (std::set<std::string>{"Chess", "Solitaire"}));
    EXPECT_EQ(Status(1), "2 Titles Found");
    // The filter slot holds the picked index, and the user string under the same slot holds its
    // description.
    EXPECT_EQ(Slot(mainslot::kFilterIndex), gamesEntry);
    EXPECT_EQ(EZ_GETUSERSTRING(kMainForm, mainslot::kFilterIndex), "Games");

    // A refresh (as after a save) keeps the filter in force.
    FillLicenceList();
    EXPECT_EQ(ListedTitles(), (std::set<std::string>{"Chess", "Solitaire"}));

    ASSERT_EQ(EZ_GETITEMTEXT(kMainForm, mainid::kCategoryFilter, 0), "{All}");
    // Picking entry 0 lifts the filter and lists every category again.
    ASSERT_TRUE(user.pick(kMainForm, mainid::kCategoryFilter, 0));
    EXPECT_EQ(ListedTitles(), (std::set<std::string>{"Chess", "Solitaire", "Zipper"}));
    EXPECT_EQ(Status(1), "3 Titles Found");
}

// Five licences whose words are spread over the six searched columns.
class SearchTest : public LicenceListTest {
  protected:
    // Spreads the words over title, OrderNumber, Comments, Seller_Info, RegKey and Seller_Website.
    // LicenceCount is 6 after this setup.
    void SetUp() override {
        LicenceListTest::SetUp();
        AddLicence({{"title", "Microsoft Office 2010"}});
        AddLicence({{"title", "Office Home"}, {"OrderNumber", "2010-55"}});
        AddLicence({{"title", "Visio 2010"}, {"Comments", "needs the office suite"}});
        AddLicence({{"title", "Office 2013"}, {"Seller_Info", "Shop"}});
        AddLicence({{"title", "Photo Editor"},
                    {"RegKey", "PH-2010"},
                    {"Seller_Website", "www.photo.example"}});
        AddLicence({{"title", "Tom's Game"}, {"Seller_Info", "Tom's Shop"}});
    }
};

TEST_F(SearchTest, EveryWordMustOccurInOneOfTheSearchedColumns) {
    const struct {
        const char* text;
        std::set<std::string> titles;
        const char* status;
    } cases[] = {
        {"office 2010",
         {"Microsoft Office 2010", "Office Home", "Visio 2010"},
         "3 matches for 'office 2010'"},
        // Two blanks give an empty word, which matches every row.
        {"office  2010",
         {"Microsoft Office 2010", "Office Home", "Visio 2010"},
         "3 matches for 'office  2010'"},
        {"OFFICE",
         {"Microsoft Office 2010", "Office Home", "Visio 2010", "Office 2013"},
         "4 matches for 'OFFICE'"},
        {"photo.example", {"Photo Editor"}, "1 match for 'photo.example'"},
        {"ph-2010", {"Photo Editor"}, "1 match for 'ph-2010'"},
        {"shop", {"Office 2013", "Tom's Game"}, "2 matches for 'shop'"},
        {"zzz", {}, "No Matches Found"},
        {"office zzz", {}, "No Matches Found"},
    };
    // A word matches a row when any searched column holds it, ignoring case, and a row is listed
    // only when every word matches. For "office 2010": Office Home has 2010 in OrderNumber, Visio
    // 2010 has office in Comments, and Office 2013 and Photo Editor each lack one word.
    for (const auto& c : cases) {
        Search(c.text);
        EXPECT_EQ(ListedTitles(), c.titles) << c.text;
        // The status reads "N matches for '<text>'" with the text exactly as typed, uses "match"
        // for one, and shows "No Matches Found" for none.
        EXPECT_EQ(Status(1), c.status) << c.text;
    }
}

TEST_F(SearchTest, WordsAreAlsoFoundInVersionDeviceAndKeyValues) {
    // The version, InstOnDevice and the three KeyType value columns are searched too.
    AddLicence({{"title", "Backup Tool"},
                {"version", "7.4.2"},
                {"InstOnDevice", "DESK-17"},
                {"KeyType1_Value", "SER-4411"},
                {"KeyType2_Value", "Ada Marsh"},
                {"KeyType3_Value", "ada@mail.example"}});
    const struct {
        const char* text;
        std::set<std::string> titles;
    } cases[] = {
        {"7.4.2", {"Backup Tool"}},
        {"desk-17", {"Backup Tool"}},
        {"ser-4411", {"Backup Tool"}},
        {"marsh", {"Backup Tool"}},
        {"ada@mail", {"Backup Tool"}},
        {"backup marsh", {"Backup Tool"}},  // two columns of one row
        {"desk-17 ada@mail", {"Backup Tool"}},
        {"marsh office", {}},  // each word in another row
    };
    for (const auto& c : cases) {
        Search(c.text);
        EXPECT_EQ(ListedTitles(), c.titles) << c.text;
    }
}

TEST_F(SearchTest, WordWithAnApostropheSearchesAndCannotChangeTheStatement) {
    // The apostrophe is matched as an ordinary character, inside both the title and Seller_Info.
    Search("tom's");
    EXPECT_EQ(ListedTitles(), (std::set<std::string>{"Tom's Game"}));
    EXPECT_EQ(Status(1), "1 match for 'tom's'");

    // These quoted words are plain search words, and no row holds all of them.
    Search("x' OR '1'='1");
    EXPECT_TRUE(ListedTitles().empty());
    EXPECT_EQ(Status(1), "No Matches Found");

    Search("%'); DELETE FROM licenses; --");
    EXPECT_EQ(Status(1), "No Matches Found");
    // LicenceCount staying at 6 shows the table was left as it was.
    EXPECT_EQ(LicenceCount(), 6);
    // Nothing failed: no SQL error was shown or logged.
    EXPECT_TRUE(Dialogs().raised().empty());
    EXPECT_FALSE(std::filesystem::exists(WorkFolder() + "!kvLog.txt"));
}

TEST_F(SearchTest, BlankSearchAndTheClearButtonShowTheFilteredList) {
    Search("office 2010");
    ASSERT_EQ(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList), 3);
    // A text of blanks only acts as an empty search: the whole list comes back, with the
    // title-count status.
    Search("   ");
    EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList), 6);
    EXPECT_EQ(Status(1), "6 Titles Found");

    Search("photo");
    ASSERT_EQ(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList), 1);
    // The clear button empties the box and brings the full list back.
    ASSERT_TRUE(user.click(kMainForm, mainid::kClearSearch));
    EXPECT_EQ(Text(mainid::kSearchText), "");
    EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList), 6);
    EXPECT_EQ(Status(1), "6 Titles Found");
}

TEST_F(SearchTest, SearchIgnoresTheCategoryFilter) {
    AddTitle("Chess", IdOf("Categories", "Category_ID", "Description", "Games"));
    ASSERT_TRUE(user.pick(kMainForm, mainid::kCategoryFilter,
                          EZ_FINDITEM(kMainForm, mainid::kCategoryFilter, "Games")));
    // With the filter on, the list shows only Chess. The search then finds all four Office titles
    // in spite of the filter.
    ASSERT_EQ(ListedTitles(), (std::set<std::string>{"Chess"}));
    Search("office");
    EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList), 4);
}

TEST_F(LicenceListTest, HeaderClicksToggleTheSameColumnAndStartOthersAscending) {
    AddLicence({{"title", "beta"}, {"version", "3"}});
    AddLicence({{"title", "Alpha"}, {"version", "2"}});
    AddLicence({{"title", "gamma"}, {"version", "1"}});
    // The list starts sorted by title, ascending: the first click on the title
    // header turns it round.
    ASSERT_EQ(ListColumn(0), (Strings{"Alpha", "beta", "gamma"}));
    // Each entry gives the column clicked, the expected order and the direction slot, 0 for
    // ascending and 1 for descending. Title goes descending, then ascending. Version starts
    // ascending (1, 2, 3 gives gamma, Alpha, beta), then toggles twice. Going back to the title
    // column starts it ascending.
    const struct {
        int column;
        Strings titles;
        int direction;
    } clicks[] = {
        {0, {"gamma", "beta", "Alpha"}, 1}, {0, {"Alpha", "beta", "gamma"}, 0},
        {1, {"gamma", "Alpha", "beta"}, 0}, {1, {"beta", "Alpha", "gamma"}, 1},
        {1, {"gamma", "Alpha", "beta"}, 0}, {0, {"Alpha", "beta", "gamma"}, 0},
    };
    for (const auto& c : clicks) {
        ASSERT_TRUE(user.headerClick(kMainForm, mainid::kLicenceList, c.column));
        EXPECT_EQ(ListColumn(0), c.titles) << "column " << c.column;
        EXPECT_EQ(Slot(mainslot::kSortColumn), c.column);
        EXPECT_EQ(Slot(mainslot::kSortDirection), c.direction);
    }
    // A refresh keeps the order chosen last.
    ASSERT_TRUE(user.headerClick(kMainForm, mainid::kLicenceList, 0));
    FillLicenceList();
    EXPECT_EQ(ListColumn(0), (Strings{"gamma", "beta", "Alpha"}));
}

TEST_F(LicenceListTest, RowWithoutAPositiveSwidOpensNothing) {
    AddTitle("Real");
    // Rows are added straight to the list with a hidden value of 0 or -5. Clicking such a row
    // stays on tab 1, shows no record, fills no box and raises no dialog.
    for (long long hidden : {0LL, -5LL}) {
        const int row =
            EZ_LVADDROW(kMainForm, mainid::kLicenceList, {"Fake", "", "", "", ""}, hidden);
        ASSERT_TRUE(user.rowClick(kMainForm, mainid::kLicenceList, row));
        EXPECT_EQ(Tab(), 1) << hidden;
        EXPECT_EQ(Slot(mainslot::kShownRecord), 0) << hidden;
        EXPECT_EQ(Text(mainid::kTitle), "") << hidden;
    }
    EXPECT_TRUE(Dialogs().raised().empty());
}

TEST_F(LicenceListTest, OpeningARowShowsTheDetailPageClean) {
    const long long swid = AddLicence({{"title", "Photo Editor"}, {"version", "2.5"}});
    // A save message is set beforehand, so the test can see that opening a row clears it.
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, "Record Saved");
    OpenTitle("Photo Editor");
    EXPECT_EQ(Tab(), 2);
    EXPECT_EQ(Slot(mainslot::kShownRecord), swid);
    EXPECT_EQ(Slot(mainslot::kUnsaved), 0);
    // kLastRow remembers the row that was opened.
    EXPECT_EQ(Slot(mainslot::kLastRow), RowOf("Photo Editor"));
    EXPECT_EQ(Status(2), "");
    EXPECT_EQ(Text(mainid::kVersion), "2.5");
}

class PasswordListTest : public LicenceListTest {
  protected:
    // The catalogue starts with the password "s3cret", so codes are stored enciphered with it.
    std::string Password() const override { return "s3cret"; }
};

TEST_F(PasswordListTest, ListShowsReadableCodesAfterFilterAndSearch) {
    ASSERT_EQ(CurrentPassword(), "s3cret");
    const std::string games = IdOf("Categories", "Category_ID", "Description", "Games");
    // The RegKey is stored enciphered with EncipherText, and column 3 shows it deciphered. An
    // empty RegKey shows as empty.
    AddLicence({{"title", "Chess"},
                {"CategoryID", games},
                {"RegKey", EncipherText("CHESS-KEY-1", "s3cret")}});
    AddLicence({{"title", "Plain"}, {"CategoryID", "1"}, {"RegKey", ""}});
    EXPECT_EQ(EZ_LVGETCELL(kMainForm, mainid::kLicenceList, RowOf("Chess"), 3), "CHESS-KEY-1");
    EXPECT_EQ(EZ_LVGETCELL(kMainForm, mainid::kLicenceList, RowOf("Plain"), 3), "");

    // The filtered list deciphers the code too, and so does the searched list below.
    ASSERT_TRUE(user.pick(kMainForm, mainid::kCategoryFilter,
                          EZ_FINDITEM(kMainForm, mainid::kCategoryFilter, "Games")));
    ASSERT_EQ(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList), 1);
    EXPECT_EQ(EZ_LVGETCELL(kMainForm, mainid::kLicenceList, 0, 3), "CHESS-KEY-1");

    Search("chess");
    ASSERT_EQ(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList), 1);
    EXPECT_EQ(EZ_LVGETCELL(kMainForm, mainid::kLicenceList, 0, 3), "CHESS-KEY-1");
}

TEST_F(PasswordListTest, SearchFindsReadableCodesAndKeyValues) {
    const std::string pw = "s3cret";
    AddLicence({{"title", "Chess"},
                {"RegKey", EncipherText("CHESS-KEY-1", pw)},
                {"KeyType1_Value", EncipherText("SERIAL-77", pw)},
                {"KeyType2_Value", EncipherText("Jo Brennan", pw)}});
    AddLicence({{"title", "Go Board"},
                {"version", "3.1"},
                {"RegKey", EncipherText("GO-KEY-2", pw)},
                {"KeyType3_Value", EncipherText("jo@mail.example", pw)}});
    // A code kept in plain text (stored before the password was set) is found as shown.
    AddLicence({{"title", "Old Plain"}, {"RegKey", "PLAIN-KEY-3"}});
    const struct {
        const char* text;
        std::set<std::string> titles;
    } cases[] = {
        {"chess-key", {"Chess"}},
        {"serial-77", {"Chess"}},
        {"brennan", {"Chess"}},
        {"jo@mail", {"Go Board"}},
        {"key", {"Chess", "Go Board", "Old Plain"}},
        {"go-key jo@mail", {"Go Board"}},  // both words among the codes of one row
        {"key 3.1", {"Go Board"}},         // a code and a plain column
        {"chess-key brennan serial", {"Chess"}},
        {"serial go-key", {}},  // each word in another row
        {"zzz", {}},
    };
    for (const auto& c : cases) {
        Search(c.text);
        EXPECT_EQ(ListedTitles(), c.titles) << c.text;
    }
    Search("chess-key");
    // The row found by the search still shows the deciphered code in column 3.
    EXPECT_EQ(EZ_LVGETCELL(kMainForm, mainid::kLicenceList, 0, 3), "CHESS-KEY-1");
}

// The enciphered bytes are never what is searched: a word found only among them
// matches nothing.
TEST_F(PasswordListTest, SearchDoesNotMatchTheEncipheredBytes) {
    const std::string pw = "s3cret";
    const std::string code = "AAAA-BBBB";
    // A frame whose stored bytes hold three printable characters in a row that
    // the code does not (found by trying fixed random words: always the same).
    std::string stored, word;
    // EncipherTextWithRandom takes r and r*7919 in place of random values. The loop stops at the
    // first r whose frame yields a word, and the assertion below fails if none of the 9999 tries
    // does.
    for (std::uint32_t r = 1; word.empty() && r < 10000; ++r) {
        stored = detail::EncipherTextWithRandom(code, pw, r, r * 7919u);
        for (size_t i = 0; i + 3 <= stored.size() && word.empty(); ++i) {
            const std::string piece = stored.substr(i, 3);
            // Each char goes through unsigned char before isalnum and tolower, because a negative
            // value other than EOF is undefined for them.
            const bool plain = std::all_of(piece.begin(), piece.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) != 0;
            });
            std::string lower = piece;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // The piece is lowered because the search ignores case. A piece found in "aaaa-bbbb"
            // would match the deciphered code and prove nothing.
            if (plain && std::string("aaaa-bbbb").find(lower) == std::string::npos) {
                word = piece;
            }
        }
    }
    ASSERT_FALSE(word.empty());
    AddLicence({{"title", "Cipher"}, {"RegKey", stored}});
    // Column 3 shows the code, which shows the chosen frame deciphers correctly.
    ASSERT_EQ(EZ_LVGETCELL(kMainForm, mainid::kLicenceList, RowOf("Cipher"), 3), code);
    Search(word);
    EXPECT_TRUE(ListedTitles().empty()) << word;
    Search("bbbb");
    // bbbb is part of the deciphered code, so the same row is found by that word.
    EXPECT_EQ(ListedTitles(), (std::set<std::string>{"Cipher"}));
}

TEST_F(LicenceListTest, WithNoCatalogueOpenTheListIsEmptyAndTheCountStays) {
    AddTitle("Only");
    ASSERT_EQ(Status(1), "1 Title Found");
    // With the connection closed, the refill leaves the list empty but keeps the count text from
    // the last fill.
    slClose();
    FillLicenceList();
    EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList), 0);
    EXPECT_EQ(Status(1), "1 Title Found");
}

// The tip box text, or "" when it shows none.
std::string TipShown() {
    return EZ_GETTEXT(kMainForm, mainid::kTipBox);
}

TEST_F(LicenceListTest, ClickingTheTipBoxNeverShowsTheSameTipTwiceInARow) {
    // The test runs twice: first with six tips, then after deleting those with ID above 2, leaving
    // the two that the final count expects.
    for (int tips : {6, 2}) {
        if (tips == 2) {
            ASSERT_EQ(slExe("DELETE FROM tips WHERE ID > 2", "E"), 0);
        }
        std::set<std::string> seen;
        std::string previous = TipShown();
        for (int click = 0; click < 100; ++click) {
            // Focusing the tip box counts as a click. It shows another tip and hands the focus
            // back to the list.
            ASSERT_TRUE(user.focus(kMainForm, mainid::kTipBox));
            const std::string tip = TipShown();
            // Every tip shown starts with "Quick Tip: ".
            ASSERT_EQ(tip.rfind("Quick Tip: ", 0), 0u) << tip;
            EXPECT_NE(tip, previous) << "click " << click << " with " << tips << " tips";
            EXPECT_EQ(EZ_GETFOCUS(kMainForm), mainid::kLicenceList);
            seen.insert(tip);
            previous = tip;
        }
        // Over 100 clicks every tip appears. With two tips, never repeating means they alternate.
        EXPECT_EQ(seen.size(), static_cast<size_t>(tips)) << "every tip shows in time";
    }
}

TEST_F(LicenceListTest, WithTipsTurnedOffTheTipBoxKeepsItsText) {
    // With ShowTips at 0, focusing the box leaves its text alone, but the focus still returns to
    // the list.
    App().settings.ShowTips = 0;
    EZ_SETTEXT(kMainForm, mainid::kTipBox, "unchanged");
    ASSERT_TRUE(user.focus(kMainForm, mainid::kTipBox));
    EXPECT_EQ(TipShown(), "unchanged");
    EXPECT_EQ(EZ_GETFOCUS(kMainForm), mainid::kLicenceList);
}

}  // namespace
