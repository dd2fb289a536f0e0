// Faults of the catalogue file are told, never hidden: a damaged page or a
// missing table is reported instead of a short list, no save is written into a
// damaged file, searches take "%" and "_" literally and long searches work, and
// the program holds no lock on the file while it sits idle.
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "catalogue/catalogue_fixture.h"
#include "db/schema.h"
#include "support/fixtures/damaged_files.h"

namespace {

using namespace mainid;

// Text written into every fixture row's comments, so the damage helper can find a page that holds
// licence rows.
constexpr const char* kMarker = "NOTE-OF-A-FIXTURE-ROW";
// 400 rows with comments over 300 characters fill many pages, so one damaged middle page leaves
// readable pages before it, from which a short list could be built.
constexpr int kRows = 400;

class CatalogueFaultsTest : public CatalogueTest {
  protected:
    void Search(const std::string& text) {
        ASSERT_TRUE(user.type(kMainForm, kSearchText, text));
        ASSERT_TRUE(user.click(kMainForm, kSearchButton));
    }
    // Titles of column 0 as a set, so the listed order does not matter.
    std::set<std::string> ListedTitles() const {
        const auto titles = ListColumn(0);
        return {titles.begin(), titles.end()};
    }

    // A catalogue of many licences spread over many pages, one page of which is
    // then overwritten; the program starts on it.
    void StartOnDamagedCatalogue() {
        std::filesystem::create_directories(DataFolder());
        // The fixture is built, all rows in one transaction, and the file is closed before any
        // program starts; the damage helper must report a positive result.
        MakeCatalogue(DatabasePath());
        ASSERT_EQ(slOpen(DatabasePath()), 0);
        ASSERT_EQ(slBegin(), 0);
        for (int i = 1; i <= kRows; ++i) {
            ASSERT_EQ(slExeBind("INSERT INTO licenses (title, CategoryID, Comments) "
                                "VALUES (?, '1', ?)",
                                {slBuildBindDat("Title " + std::to_string(i)),
                                 slBuildBindDat(kMarker + std::string(300, '.'))},
                                "E"),
                      0);
        }
        ASSERT_EQ(slCommit(), 0);
        slClose();
        ASSERT_GT(DamageMiddlePageHolding(DatabasePath(), kMarker), 0);
        // The damage message is queued before the start because it is raised while the program
        // starts; no pending answers afterwards shows it appeared.
        Dialogs().expectMessage("Damaged Catalogue",
                                "The catalogue " + DatabasePath() +
                                    " is damaged: database disk image is "
                                    "malformed",
                                1);
        StartProgram();
        ASSERT_EQ(Dialogs().pending(), 0u);
    }
};

TEST_F(CatalogueFaultsTest, DamagedPageIsReportedInsteadOfAShortList) {
    StartOnDamagedCatalogue();
    // The list holds no rows at all, not the rows read before the damaged page.
    EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, kLicenceList), 0) << "no part of the list is shown";
    EXPECT_EQ(Status(1), "Catalogue Damaged");

    // Every way the list is read again says the same; the user was told once.
    FillLicenceList();
    EXPECT_EQ(Status(1), "Catalogue Damaged");
    Search("Title");
    EXPECT_EQ(Status(1), "Catalogue Damaged");
    EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, kLicenceList), 0);
    // Refills and searches keep the damaged status, yet only one dialog was raised in all.
    EXPECT_EQ(Dialogs().raised().size(), 1u);
}

// Another damaged catalogue opened from the File menu is told again, by its name.
TEST_F(CatalogueFaultsTest, EachDamagedCatalogueOpenedIsTold) {
    StartOnDamagedCatalogue();
    const std::string other = Root() + "Other.db3";
    std::filesystem::copy_file(DatabasePath(), other);
    // The open dialog is answered with the copy; the damage message must name that copy's path,
    // not the first catalogue's.
    Dialogs().expectOpenFile(other).expectMessage(
        "Damaged Catalogue", "The catalogue " + other + " is damaged: database disk image", 1);
    constexpr int kOpenMenu = 9005;
    ASSERT_TRUE(user.menu(kMainForm, kOpenMenu));
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(App().currentDatabase, other);
    EXPECT_EQ(Status(1), "Catalogue Damaged");
}

TEST_F(CatalogueFaultsTest, NoSaveIsWrittenIntoADamagedCatalogue) {
    StartOnDamagedCatalogue();
    Dialogs().expectInput("Written Into Damage");
    PressAdd();
    ASSERT_TRUE(user.type(kMainForm, kVersion, "1.0"));
    Dialogs().expectMessage("Record Not Saved", "is damaged", 1);
    PressSave();
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_NE(Status(2), "Record Saved");
    // A refused save keeps the record marked unsaved and writes no row.
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1) << "the typed record stays to be saved elsewhere";
    EXPECT_EQ(Number("SELECT count(*) FROM licenses WHERE title = 'Written Into Damage'"), 0);
}

TEST_F(CatalogueFaultsTest, MissingLicenceTableIsReportedNotZeroTitles) {
    Start();
    AddTitle("Editor");
    ASSERT_EQ(Status(1), "1 Title Found");
    // The table is dropped behind the program's back, so the next read fails with a missing table.
    ASSERT_EQ(slExe("DROP TABLE licenses", "E"), 0);

    Dialogs().expectMessage("Damaged Catalogue",
                            "The catalogue " + DatabasePath() + " is damaged: no such table", 1);
    FillLicenceList();
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(Status(1), "Catalogue Damaged");
    EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, kLicenceList), 0);

    Search("Editor");
    EXPECT_EQ(Status(1), "Catalogue Damaged");

    // Once the table is back, a list read whole makes the next fault told again.
    ASSERT_EQ(slExe(SchemaStatements()[0], "E"), 0);
    FillLicenceList();
    EXPECT_EQ(Status(1), "0 Title Found");
    ASSERT_EQ(slExe("DROP TABLE licenses", "E"), 0);
    Dialogs().expectMessage("Damaged Catalogue", "no such table", 1);
    Search("Editor");
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(Status(1), "Catalogue Damaged");
}

// "%" and "_" match only themselves, and a backslash is not taken as an escape; "%%" and "__" find
// nothing because no title holds them doubled.
TEST_F(CatalogueFaultsTest, WildcardCharactersAreSearchedAsThemselves) {
    Start();
    AddTitle("100% Pure");
    AddTitle("a_b Tool");
    AddTitle("axb Tool");
    AddTitle("Back\\slash");
    AddTitle("Plain");
    const struct {
        const char* text;
        std::set<std::string> titles;
    } cases[] = {
        {"%", {"100% Pure"}},
        {"_", {"a_b Tool"}},
        {"a_b", {"a_b Tool"}},
        {"0%", {"100% Pure"}},
        {"\\", {"Back\\slash"}},
        {"%%", {}},
        {"__", {}},
    };
    for (const auto& c : cases) {
        Search(c.text);
        EXPECT_EQ(ListedTitles(), c.titles) << c.text;
    }
    EXPECT_TRUE(Dialogs().raised().empty());
}

TEST_F(CatalogueFaultsTest, SearchOfManyWordsFindsTheRowsHoldingThemAll) {
    Start();
    std::string words;
    for (int i = 1; i <= 1200; ++i) {
        // Each word is "w", a number and "x", so no word lies inside another: "w1x" is not part of
        // "w11x".
        words += (i == 1 ? "" : " ") + std::string("w") + std::to_string(i) + "x";
    }
    AddLicence({{"title", "All Words"}, {"Comments", words}});
    // This row lacks only the last word, so finding only "All Words" shows every word is required.
    AddLicence({{"title", "All But One"}, {"Comments", words.substr(0, words.rfind(' '))}});
    AddTitle("None");

    Search(words);
    EXPECT_EQ(ListedTitles(), (std::set<std::string>{"All Words"}));
    EXPECT_EQ(Status(1), "1 match for '" + words + "'");
    EXPECT_TRUE(Dialogs().raised().empty());
}

TEST_F(CatalogueFaultsTest, SearchOfTooManyWordsIsRefusedClearly) {
    Start();
    AddTitle("Anything");
    std::string words;
    // 5001 words, one over the 5000 limit; the search is refused with a message instead of running
    // and reporting no matches.
    for (int i = 1; i <= 5001; ++i) {
        words += std::to_string(i) + " ";
    }
    Dialogs().expectMessage("Search Too Long", "At most 5000", 1);
    Search(words);
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_NE(Status(1), "No Matches Found");
}

// While the program sits idle after each of these, another program can write to
// the catalogue: no result set is left open.
TEST_F(CatalogueFaultsTest, AnotherProgramCanWriteWhileTheProgramIsIdle) {
    Start();
    const long long editor = AddTitle("Editor");
    AddTitle("Viewer");
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"after the start", [] {}},
        {"after a list refresh", [] { FillLicenceList(); }},
        {"after a search", [this] { Search("Editor"); }},
        {"after opening a record", [this] { OpenTitle("Editor"); }},
        {"after a save",
         [this] {
             ASSERT_TRUE(user.type(kMainForm, kVersion, "2.0"));
             PressSave();
         }},
    };
    int written = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        std::string message;
        EXPECT_EQ(ExecuteAsAnotherProgram(
                      DatabasePath(), "INSERT INTO tips (tip) VALUES ('from elsewhere')", &message),
                  0)
            << message;
        ++written;
    }
    // One inserted row per case; the save case also leaves its version stored.
    EXPECT_EQ(Number("SELECT count(*) FROM tips WHERE tip = 'from elsewhere'"), written);
    EXPECT_EQ(Stored(editor, "version"), "2.0");
}

}  // namespace
