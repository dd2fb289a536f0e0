// The import: rows and their fixed columns, the count, stopping and going on
// after a failed line, values stored as the grammar gives them, codes
// enciphered under a password.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/writable_check.h"
#include "entry/import_fixture.h"
#include "protection/code_cipher.h"

namespace {

TEST_F(ImportTest, ImportsEveryLineAndClosesTheWindow) {
    OpenImportWindow();
    Choose(ImportFile(Line("Alpha", "KEY-1", "first") + "\r\n" + Line("Beta") + "\r\n" +
                      Line("Gamma") + "\r\n"));
    PressImport();
    // On success no dialog of any kind is raised.
    EXPECT_TRUE(Dialogs().raised().empty());
    // A complete import closes the import window.
    EXPECT_FALSE(EZ_ISFORM(kImportForm));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    const long long alpha = ImportedIds().front();
    // The columns not passed to Line come from its own fixed values, and category and creation
    // date are set by the import, not by the file.
    const Columns expected = {{"version", "1.0"},
                              {"RegKey", "KEY-1"},
                              {"Purchase_Date", "20140101"},
                              {"OrderNumber", "ORD-1"},
                              {"PurchaseAmt", "9.99"},
                              {"Seller_Info", "Shop"},
                              {"Seller_Website", "http://shop.example"},
                              {"download_url", "http://dl.example"},
                              {"Comments", "first"},
                              {"CategoryID", "1"},
                              {"CreateDate", "20140831"}};
    for (const auto& [column, value] : expected) {
        EXPECT_EQ(Stored(alpha, column), value) << column;
    }
    for (long long id : ImportedIds()) {
        EXPECT_EQ(Stored(id, "CategoryID"), "1");
        EXPECT_EQ(Stored(id, "CreateDate"), "20140831");
    }
    // Status bar part 2 of the main window carries the count of the last import.
    EXPECT_EQ(Status(2), "3 Record(s) Imported");
    // A row for "Beta" in the main list shows that the list was rebuilt after the import.
    EXPECT_GE(RowOf("Beta"), 0) << "the list is rebuilt";
}

TEST_F(ImportTest, ReadsCrLfOnlyAndMixedFiles) {
    struct Case {
        const char* what;
        std::string content;
        std::vector<std::string> titles;
    };
    // A line may end in CR, CR LF or LF alone, and a file may mix them. A Ctrl-Z ends reading, so
    // "C" after it is never imported, and the count is 2.
    const std::vector<Case> cases = {
        {"CR", Line("A") + "\r" + Line("B") + "\r", {"A", "B"}},
        {"CR LF", Line("A") + "\r\n" + Line("B") + "\r\n", {"A", "B"}},
        {"LF only", Line("A") + "\n" + Line("B") + "\n", {"A", "B"}},
        {"mixed CR and CR LF", Line("A") + "\r" + Line("B") + "\r\n" + Line("C"), {"A", "B", "C"}},
        {"Ctrl-Z in the middle",
         Line("A") + "\r\n" + Line("B") + "\r\n\x1a" + Line("C") + "\r\n",
         {"A", "B"}},
    };
    Start();
    for (const Case& c : cases) {
        // Each case starts from an empty table, so Titles shows only that case's rows.
        slExe("DELETE FROM licenses");
        // A successful import closes the window, so the menu command reopens it for the next case.
        ASSERT_TRUE(user.menu(kMainForm, 9025));
        Choose(ImportFile(c.content));
        PressImport();
        EXPECT_EQ(Titles(), c.titles) << c.what;
        EXPECT_EQ(Status(2), std::to_string(c.titles.size()) + " Record(s) Imported") << c.what;
    }
}

TEST_F(ImportTest, StoresApostrophesAndQuotesByteForByte) {
    OpenImportWindow();
    // The comments field holds doubled quotes, which the grammar keeps.
    Choose(ImportFile(Line("Bob's Editor", "it's-a-key", "a \"\"quoted\"\" word") + "\r\n" +
                      Line("x'); DROP TABLE licenses; --") + "\r\n"));
    PressImport();
    EXPECT_TRUE(Dialogs().raised().empty());
    const std::vector<long long> ids = ImportedIds();
    ASSERT_EQ(ids.size(), 2u);
    // Apostrophes come back exactly as typed, in both title and code.
    EXPECT_EQ(Stored(ids[0], "title"), "Bob's Editor");
    EXPECT_EQ(Stored(ids[0], "RegKey"), "it's-a-key");
    EXPECT_EQ(Stored(ids[0], "Comments"), "a \"\"quoted\"\" word");
    // The SQL-looking title comes back unchanged, and Stored can still read the table afterwards.
    EXPECT_EQ(Stored(ids[1], "title"), "x'); DROP TABLE licenses; --");
}

TEST_F(ImportTest, ARefusedFileIsToldImportsNothingAndTheWindowStays) {
    OpenImportWindow();
    // An earlier import's count does not stay in the status bar.
    Choose(ImportFile(Line("A") + "\r\n", "good.csv"));
    PressImport();
    ASSERT_EQ(Status(2), "1 Record(s) Imported");
    // That import closed the window, so it is reopened for the refused files.
    ASSERT_TRUE(user.menu(kMainForm, 9025));
    const struct {
        const char* what;
        std::string content;
        const char* told;
    } cases[] = {
        {"a blank line", Line("B") + "\r\n\r\n" + Line("C") + "\r\n", "Line 2 has 0 fields"},
        {"no title column", "Version,Notes\r\n1.0,x\r\n", "no Title column"},
        {"an unclosed quote", "Title,Notes\r\nB,\"open\r\n", "Line 2: the quote"},
        {"no line readable", "Title,Amount\r\n,1\r\nC,-4\r\n", "Line 3, Amount"},
        {"only a header", "Title,Notes\r\n", "holds no licence under its first line"},
        {"no such file", "", "There is no file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty content stands for a path that does not exist at all.
        Choose(c.content.empty() ? WorkFolder() + "missing.csv" : ImportFile(c.content));
        Dialogs().expectMessage("Import Failed", c.told, 1);
        PressImport();
        EXPECT_EQ(Dialogs().pending(), 0u);
        EXPECT_TRUE(EZ_ISFORM(kImportForm));
        // The one licence from the good import is still the only one: a refused file adds nothing.
        EXPECT_EQ(LicenceCount(), 1);
        EXPECT_EQ(Status(2), "");
        // The import window's own status bar says why the window stays open.
        EXPECT_EQ(user.statusText(kImportForm, importid::kStatusBar, 1), "Nothing was imported");
    }
}

TEST_F(ImportTest, WithNoCatalogueOpenTheWindowStays) {
    OpenImportWindow();
    Choose(ImportFile(Line("A") + "\r\n"));
    // The catalogue is closed after the file is chosen, so the check happens when Import is
    // pressed.
    slClose();
    Dialogs().expectMessage("Can't Import", "There is no database open", 1);
    PressImport();
    EXPECT_EQ(Dialogs().raised().back().buttons, "Okay");
    EXPECT_TRUE(EZ_ISFORM(kImportForm));
}

// Sees what another program reading the catalogue sees when the failure
// question comes, then answers it.
class WatchingDialogs : public ScriptedDialogs {
  public:
    // By default the outside query lists the committed titles, joined by commas.
    explicit WatchingDialogs(std::string database,
                             std::string query = "SELECT group_concat(title) FROM licenses")
        : database_(std::move(database)), query_(std::move(query)) {}
    // Before the scripted answer is returned, a separate program reads the catalogue, so the test
    // learns what was committed at the moment of the question.
    int messageBox(const EzMessageBox& box) override {
        if (box.title == "Import Failed") {
            seenByOthers.push_back(CountFromOutside());
        }
        return ScriptedDialogs::messageBox(box);
    }
    std::vector<std::string> seenByOthers;

  private:
    std::string CountFromOutside() const {
        // Runs the sqlite3 command-line program on the catalogue. 2>&1 sends its errors into the
        // recorded text as well.
        const std::string command = "sqlite3 '" + database_ + "' \"" + query_ + "\" 2>&1";
        // The pointer closes the pipe with pclose when it goes out of scope. If popen fails, the
        // pointer is null, the loop is skipped and the result is empty.
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::string out;
        char buffer[256];
        while (pipe && fgets(buffer, sizeof buffer, pipe.get())) {
            out += buffer;
        }
        // Trailing line ends are dropped, so a single value compares as just "A".
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
            out.pop_back();
        }
        return out;
    }
    std::string database_;
    std::string query_;
};

// The catalogue refuses one title, so that line's insert fails.
void RefuseTitle(const std::string& title) {
    // RAISE(ABORT) fails only the insert of that title, so one chosen line of the file fails while
    // the others can still go in.
    ASSERT_EQ(slExe("CREATE TRIGGER refuse BEFORE INSERT ON licenses WHEN NEW.title = '" + title +
                        "' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                    "E"),
              0)
        << slGetError();
}

TEST_F(ImportTest, NoAtAFailedLineStopsAndKeepsWhatCameBefore) {
    OpenImportWindow();
    RefuseTitle("Bad");
    WatchingDialogs dialogs(DatabasePath());
    // An answer of 0 is No to the continue question.
    dialogs.expectMessage("Import Failed", "Failed to Import Record# 2", 0);
    Choose(ImportFile(Line("A") + "\r\n" + Line("Bad") + "\r\n" + Line("C") + "\r\n"));
    PressImport();
    ASSERT_EQ(dialogs.raised().size(), 1u);
    // The question names the 1-based line that failed. It is a Yes/No box with the 'S' icon.
    EXPECT_EQ(dialogs.raised()[0].text, "Failed to Import Record# 2||Continue?");
    EXPECT_EQ(dialogs.raised()[0].buttons, "YN");
    EXPECT_EQ(dialogs.raised()[0].icon, 'S');
    // "A" is visible to another process while the question is open, so the row inserted before the
    // failed line is committed before the question is asked.
    EXPECT_EQ(dialogs.seenByOthers, (std::vector<std::string>{"A"}))
        << "what came before is committed before the question";
    EXPECT_TRUE(EZ_ISFORM(kImportForm));
    EXPECT_EQ(user.statusText(kImportForm, importid::kStatusBar, 1),
              "Failed to Import All Records");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A"}));
    // After a stop the window stays open and the main list is not rebuilt, so "A" has no row in it
    // yet.
    EXPECT_EQ(RowOf("A"), -1) << "the list is not rebuilt after a stop";
    // The main window's control 0 is enabled again after a stop.
    EXPECT_TRUE(EZ_ISENABLED(kMainForm, 0));
}

TEST_F(ImportTest, YesAtFailedLinesGoesOnAndCountsEveryLine) {
    OpenImportWindow();
    RefuseTitle("Bad");
    WatchingDialogs dialogs(DatabasePath());
    dialogs.expectMessage("Import Failed", "Record# 2", 1)
        .expectMessage("Import Failed", "Record# 4", 1);
    Choose(ImportFile(Line("A") + "\r\n" + Line("Bad") + "\r\n" + Line("C") + "\r\n" + Line("Bad") +
                      "\r\n" + Line("E") + "\r\n"));
    PressImport();
    EXPECT_EQ(dialogs.seenByOthers, (std::vector<std::string>{"A", "A,C"}));
    EXPECT_FALSE(EZ_ISFORM(kImportForm));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"A", "C", "E"}));
    // The count includes both refused lines: 5 lines read, though only 3 rows are stored.
    EXPECT_EQ(Status(2), "5 Record(s) Imported");
}

// A file of many licences into a catalogue holding fewer: the index of the
// titles is built once after the rows, inside the import's transaction.
// Another program reading the catalogue never finds it without the index, and
// the catalogue keeps it whether every line goes in, the import goes on after
// a failed line or stops there.
TEST_F(ImportTest, AnImportOfManyLicencesKeepsTheTitleIndex) {
    // Enough lines for the import to build the title index inside its own transaction.
    constexpr int kLines = 1500;
    constexpr const char* kIndexQuery =
        "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'LicencesByTitle'";
    struct Case {
        const char* name;
        int failedLine;  // 0: none
        int answer;      // to "Import Failed"
        long long stored;
    };
    const Case cases[] = {
        {"every line", 0, 1, kLines},
        {"Yes at a failed line", 700, 1, kLines - 1},
        {"No at a failed line", 700, 0, 699},
    };
    OpenImportWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(slExe("DELETE FROM licenses"), 0) << slGetError();
        // Removes the trigger left by an earlier case, so "every line" has nothing refused.
        ASSERT_EQ(slExe("DROP TRIGGER IF EXISTS refuse"), 0);
        std::string file;
        for (int line = 1; line <= kLines; ++line) {
            file += Line(line == c.failedLine ? "Bad" : "Title " + std::to_string(line)) + "\r\n";
        }
        // Here the outside reader counts the title index instead of listing titles.
        WatchingDialogs dialogs(DatabasePath(), kIndexQuery);
        if (c.failedLine != 0) {
            RefuseTitle("Bad");
            dialogs.expectMessage("Import Failed", "Record# " + std::to_string(c.failedLine),
                                  c.answer);
        }
        // The window stays open after a stop and closes after a full import, so it is reopened
        // only when it is gone.
        if (!EZ_ISFORM(kImportForm)) {
            ASSERT_TRUE(user.menu(kMainForm, 9025));
        }
        Choose(ImportFile(file));
        PressImport();
        EXPECT_EQ(dialogs.pending(), 0u);
        // One question is expected only when a line fails, and at that moment the outside reader
        // must already see the index: the count "1".
        EXPECT_EQ(dialogs.seenByOthers, std::vector<std::string>(c.failedLine != 0 ? 1 : 0, "1"))
            << "another reader found the catalogue without the index";
        EXPECT_EQ(slSelStr(kIndexQuery), "1");
        EXPECT_EQ(slSelStr("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(LicenceCount(), c.stored);
        EXPECT_EQ(slSelStr("SELECT count(*) FROM licenses WHERE title = 'title 650'"), "1")
            << "the index finds the titles as the table holds them, case aside";
    }
}

TEST_F(ImportTest, CodesAreEncipheredUnderAPasswordAndNeverStoredPlain) {
    const std::string password = "imp0rt-Secret";
    OpenImportWindow(password);
    const std::string code = "PLAINCODE-7Q2X-99ZZ";
    // The second line has an empty code, which must stay empty rather than be enciphered.
    Choose(ImportFile(Line("Coded", code) + "\r\n" + Line("Empty", "") + "\r\n"));
    PressImport();
    const std::vector<long long> ids = ImportedIds();
    ASSERT_EQ(ids.size(), 2u);
    const std::string stored = Stored(ids[0], "RegKey");
    EXPECT_NE(stored, code);
    // The stored form differs from the code, yet deciphering it under the same password gives the
    // code back.
    EXPECT_EQ(DecipherText(stored, password), code);
    EXPECT_EQ(Stored(ids[1], "RegKey"), "");
    slClose();
    // The catalogue is closed first, so the raw bytes read here include everything that was
    // written.
    const std::string file = ReadFile(DatabasePath());
    EXPECT_EQ(file.find(code), std::string::npos) << "the plain code is in the catalogue file";
}

TEST_F(ImportTest, WithoutAPasswordCodesAreStoredAsRead) {
    OpenImportWindow();
    Choose(ImportFile(Line("Plain", "ABC-123") + "\r\n"));
    PressImport();
    EXPECT_EQ(Stored(ImportedIds().front(), "RegKey"), "ABC-123");
}

}  // namespace

namespace {
TEST_F(ImportTest, AReadOnlyCatalogueRefusesTheImportAndTheWindowStays) {
    OpenImportWindow();
    Choose(ImportFile(Line("A") + "\r\n"));
    // Reopens the catalogue read-only, with the file already chosen.
    ASSERT_EQ(slOpen(DatabasePath(), "R"), 0);
    Dialogs().expectMessage("Read-Only Catalogue", "is read-only", 1);
    // The opened-catalogue check raises the read-only message once, and pressing Import raises it
    // again.
    CheckOpenedCatalogue();
    Dialogs().expectMessage("Read-Only Catalogue", "is read-only", 1);
    PressImport();
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_TRUE(EZ_ISFORM(kImportForm));
    EXPECT_EQ(LicenceCount(), 0);
}
}  // namespace

namespace {
TEST_F(ImportTest, EscapeAtAFailedLineStopsLikeNo) {
    OpenImportWindow();
    RefuseTitle("Bad");
    // An answer of -1 is Escape, and it is handled like No.
    Dialogs().expectMessage("Import Failed", "Record# 1", -1);
    Choose(ImportFile(Line("Bad") + "\r\n" + Line("B") + "\r\n"));
    PressImport();
    EXPECT_TRUE(EZ_ISFORM(kImportForm));
    EXPECT_EQ(user.statusText(kImportForm, importid::kStatusBar, 1),
              "Failed to Import All Records");
    EXPECT_EQ(LicenceCount(), 0);
    // The window is usable again: the same file imports once the catalogue takes it.
    ASSERT_EQ(slExe("DROP TRIGGER refuse"), 0);
    PressImport();
    EXPECT_FALSE(EZ_ISFORM(kImportForm));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Bad", "B"}));
}
}  // namespace
