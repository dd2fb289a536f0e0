// Huge values: the list shows the first line of a text, cut short; a note too
// large to edit opens read-only with a word about it; the start survives such
// a catalogue, and a catalogue that made the last start die is not opened
// again without asking.
#include <filesystem>
#include <string>

#include "catalogue/catalogue_fixture.h"
#include "catalogue/clipboard_notes.h"
#include "shell/start_marker.h"
#include "ui/ez_automation.h"

namespace fs = std::filesystem;

namespace {

// One megabyte in bytes: 1048576.
constexpr std::size_t kMegabyte = 1024 * 1024;

// Many lines, as a pasted log or licence text.
std::string NoteOfLines(std::size_t bytes) {
    // Builds whole 100-byte lines (99 'n' and a line break) without ever going past bytes. For
    // example, 250 gives two lines and 200 bytes, and 50*kMegabyte, being a multiple of 100, gives
    // exactly that size.
    std::string note;
    // Reserving up front avoids repeated regrowth while a note of many megabytes is built.
    note.reserve(bytes);
    const std::string line = std::string(99, 'n') + "\n";
    // The test stops before a partial line, so the note always ends on a line break.
    while (note.size() + line.size() <= bytes) {
        note += line;
    }
    return note;
}

// One character followed by a million combining marks: a single cluster that
// text layout takes minutes to shape, if it survives it at all.
std::string UnlayoutableNote() {
    // The result is 1 + 2*1000000 = 2000001 bytes long.
    std::string note = "a";
    for (int i = 0; i < 1000000; ++i) {
        note += "\xCC\x81";  // U+0301 combining acute accent
    }
    return note;
}

TEST(ListCellText, ShowsTheFirstLineCutToAFewHundredCharacters) {
    // cut is exactly kListCellCharacters one-byte characters, the longest text the list shows
    // uncut.
    const std::string cut(kListCellCharacters, 'x');
    // Holds kListCellCharacters+5 two-byte characters. The cut must therefore fall at byte
    // 2*kListCellCharacters, between whole characters and never inside one.
    const std::string accents = [] {
        std::string text;
        for (std::size_t i = 0; i < kListCellCharacters + 5; ++i) {
            text += "\xC3\xA9";  // é: two bytes, one character
        }
        return text;
    }();
    const struct {
        const char* what;
        std::string stored;
        std::string shown;
    } cases[] = {
        {"empty", "", ""},
        {"one short line", "Office 2010", "Office 2010"},
        {"the first of several lines", "first\r\nsecond\nthird", "first"},
        {"a text starting with a line break", "\nsecond", ""},
        {"exactly the most", cut, cut},
        {"one character too many", cut + "y", cut + "..."},
        {"cut between whole characters", accents,
         accents.substr(0, 2 * kListCellCharacters) + "..."},
    };
    // SCOPED_TRACE labels any failure with the case's name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The table's rules: a \r\n or \n ends the shown line, and a leading break shows nothing.
        // More than kListCellCharacters characters are cut to that many, with "..." added.
        EXPECT_EQ(ListCellText(c.stored), c.shown);
    }
}

class LargeValuesTest : public CatalogueTest {
  protected:
    // The catalogue made and filled before the program starts on it.
    void MakeCatalogueWith(const std::vector<Columns>& licences) {
        // The catalogue file is written directly through the sl calls before the program runs, so
        // the start itself meets the large values.
        fs::create_directories(DataFolder());
        MakeCatalogue(DatabasePath());
        ASSERT_EQ(slOpen(DatabasePath(), "E"), 0);
        for (const Columns& columns : licences) {
            // Values go in as bound parameters, so the huge and multi-byte notes reach the table
            // whole. Only title and Comments are read from each Columns, and at() requires both.
            // CategoryID is fixed at 1 in the statement.
            ASSERT_EQ(slExeBind("INSERT INTO licenses (title, CategoryID, copy, Comments) "
                                "VALUES (?, 1, 1, ?)",
                                {slBuildBindDat(columns.at("title")),
                                 slBuildBindDat(columns.at("Comments"))},
                                "E"),
                      0)
                << slGetError();
        }
        // The connection is closed so that the program opens the file itself when it starts.
        slClose();
    }
    int Row(const std::string& title) const { return RowOf(title); }
};

TEST_F(LargeValuesTest, StartAndListWithA50MegabyteNoteAndOneNoLayoutCanTake) {
    const std::string huge = NoteOfLines(50 * kMegabyte);
    // Stored as a title, this single line must be cut in the list.
    const std::string wide(3 * kMegabyte, 'w');  // one line of three million characters
    MakeCatalogueWith({
        {{"title", "Huge Note"}, {"CategoryID", "1"}, {"Comments", huge}},
        {{"title", "Unlayoutable Note"}, {"CategoryID", "1"}, {"Comments", UnlayoutableNote()}},
        {{"title", wide}, {"CategoryID", "1"}, {"Comments", "wide title"}},
        {{"title", "Ordinary"}, {"CategoryID", "1"}, {"Comments", "short"}},
    });
    StartProgram();
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(Status(1), "4 Titles Found");
    // The start marker beside the settings file is gone once the window is up.
    EXPECT_FALSE(fs::exists(StartMarkerFile(App().settingsFile)))
        << "a start that got its window up leaves no note of a death";

    const auto rows = user.listRows(kMainForm, mainid::kLicenceList);
    ASSERT_EQ(rows.size(), 4u);
    // Bounds every cell: kListCellCharacters characters of at most two bytes each, plus the three
    // bytes of "...".
    for (const auto& row : rows) {
        for (const std::string& cell : row) {
            EXPECT_LE(cell.size(), 2 * kListCellCharacters + 3) << row[0].substr(0, 40);
        }
    }
    // Gives "(not listed)" for a missing title, so a failed lookup shows in the failure message
    // instead of reading row -1.
    const auto cellOf = [&](const std::string& title, int column) {
        const int row = Row(title);
        return row < 0 ? std::string("(not listed)")
                       : EZ_LVGETCELL(kMainForm, mainid::kLicenceList, row, column);
    };
    // Column 4 shows the note. For the huge note that is only its first line of 99 'n' characters.
    EXPECT_EQ(cellOf("Huge Note", 4), std::string(99, 'n'));
    // rfind at position 0 checks that the cell starts with the letter and its first mark.
    EXPECT_EQ(cellOf("Unlayoutable Note", 4).rfind("a\xCC\x81", 0), 0u);
    // The wide title can only be found by its shown form: kListCellCharacters 'w' characters
    // followed by "...".
    EXPECT_EQ(cellOf(std::string(kListCellCharacters, 'w') + "...", 4), "wide title");
    EXPECT_EQ(cellOf("Ordinary", 4), "short");

    // The search lists them the same way.
    EZ_SETTEXT(kMainForm, mainid::kSearchText, "note");
    RunSearch();
    // Only the two titles containing "note" match. Neither the other titles nor their short
    // comments contain the word.
    EXPECT_EQ(Status(1), "2 matches for 'note'");
    EXPECT_EQ(cellOf("Huge Note", 4), std::string(99, 'n'));

    // The whole note is still stored.
    EXPECT_EQ(Number("SELECT length(Comments) FROM licenses WHERE title = 'Huge Note'"),
              static_cast<long long>(huge.size()));
}

TEST_F(LargeValuesTest, NoteOverAMegabyteOpensReadOnlyWithAWord) {
    Start();
    // kMegabyte+100 bytes holds 10486 whole lines, 1048600 bytes, just over the megabyte.
    const std::string large = NoteOfLines(kMegabyte + 100);
    const long long big = AddLicence(
        {{"title", "Large Note"}, {"CategoryID", "1"}, {"copy", "1"}, {"Comments", large}});
    AddLicence(
        {{"title", "Small Note"}, {"CategoryID", "1"}, {"copy", "1"}, {"Comments", "small"}});

    OpenTitle("Large Note");
    // Opening the record puts kLargeNoteWord in status part 2.
    EXPECT_EQ(Status(2), kLargeNoteWord);
    ASSERT_TRUE(user.pick(kMainForm, mainid::kTabs, 2));  // the notes page
    EXPECT_EQ(Text(mainid::kNotes).size(), large.size()) << "the whole note is shown";
    // EZ_SIMTYPE returns false because the read-only box refuses the typing.
    EXPECT_FALSE(EZ_SIMTYPE(kMainForm, mainid::kNotes, "typed")) << "the box takes no typing";
    // The Date/Time button on the notes strip leaves the read-only note unchanged and the record
    // clean.
    ASSERT_TRUE(user.toolbar(kMainForm, kNotesStrip + 1));  // Date/Time
    EXPECT_EQ(Text(mainid::kNotes).size(), large.size());
    EXPECT_EQ(Slot(mainslot::kUnsaved), 0) << "nothing was changed";

    // Another field can still be changed and saved; the note stays whole.
    ASSERT_TRUE(user.pick(kMainForm, mainid::kTabs, 1));
    ASSERT_TRUE(user.type(kMainForm, mainid::kVersion, "2.0"));
    // Saving another field writes the record without cutting the note short.
    PressSave();
    EXPECT_EQ(Stored(big, "version"), "2.0");
    EXPECT_EQ(Stored(big, "Comments").size(), large.size());

    // An ordinary note is editable again, without the word.
    OpenTitle("Small Note");
    // Opening an ordinary note clears the word from status part 2.
    EXPECT_EQ(Status(2), "");
    ASSERT_TRUE(user.pick(kMainForm, mainid::kTabs, 2));
    EXPECT_TRUE(user.type(kMainForm, mainid::kNotes, "small and edited"));
}

// Each test writes a start marker naming a catalogue and checks how the next start treats it.
class DiedStartTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        fs::create_directories(DataFolder());
        MakeCatalogue(DatabasePath());
        fs::create_directories(fs::path(ConfigIni()).parent_path());
        // An empty config file has no last-catalogue entry, so the start goes to the default
        // DatabasePath.
        WriteFile(ConfigIni(), "");
    }
    // The marker's path is derived from the config file's path.
    std::string Marker() const { return StartMarkerFile(ConfigIni()); }
};

TEST_F(DiedStartTest, CatalogueThatKilledTheLastStartIsOpenedOnlyWhenTheUserSaysSo) {
    // The marker names the default catalogue. Answering 1 to the question opens it anyway and
    // removes the marker.
    WriteFile(Marker(), DatabasePath());
    Dialogs().expectMessage("Catalogue Not Opened Last Time", DatabasePath(), 1);
    StartProgram();
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(App().currentDatabase, DatabasePath());
    // pending() returning 0 means every queued answer was used, so the question really was asked.
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_FALSE(fs::exists(Marker()));
}

TEST_F(DiedStartTest, RefusingTheDefaultCatalogueEndsTheStartAndAsksAgainNextTime) {
    WriteFile(Marker(), DatabasePath());
    // Answering 0 refuses. A second message containing "was not opened" follows, and the main
    // window never appears.
    Dialogs().expectMessage("Catalogue Not Opened Last Time", DatabasePath(), 0);
    Dialogs().expectMessage("was not opened");
    StartProgram();
    EXPECT_FALSE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(ReadFile(Marker()), DatabasePath()) << "the next start asks again";
}

TEST_F(DiedStartTest, RefusingAnotherCatalogueOpensTheDefaultOne) {
    // The LASTDB entry makes the other catalogue the one the start tries. The marker names it, so
    // refusing falls back to the default catalogue and the marker is removed.
    const std::string other = Root() + "other.db3";
    MakeCatalogue(other);
    WriteFile(ConfigIni(), "[LASTDB]\r\nDB=" + other + "\r\n");
    WriteFile(Marker(), other);
    Dialogs().expectMessage("Catalogue Not Opened Last Time", other, 0);
    StartProgram();
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(App().currentDatabase, DatabasePath());
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_FALSE(fs::exists(Marker()));
}

TEST_F(DiedStartTest, NoteOfAnotherCatalogueAsksNothing) {
    // The marker names a catalogue the start is not opening. No answer is queued, the start asks
    // nothing, and the marker is still removed.
    WriteFile(Marker(), Root() + "some other.db3");
    StartProgram();
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_FALSE(fs::exists(Marker()));
}

}  // namespace
