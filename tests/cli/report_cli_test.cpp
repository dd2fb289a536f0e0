// korvane --report, run as a script runs it: the CSV and the PDF it writes
// (the PDF's text read back with pdftotext), and its exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "db/engine/sl.h"
#include "db/schema.h"
#include "protection/password_store.h"

#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {
using Outcome = ProgramOutcome;

// Unlike the import and export tests, these runs get nothing on standard input.
class ReportCommandTest : public ProgramFolderTest {
  protected:
    // The program with these arguments, without any display, in the test's folder.
    Outcome Korvane(const std::vector<std::string>& arguments) const {
        return RunProgram(KORVANE_PROGRAM, folder_.string(), arguments);
    }

    // Three titles: one over-assigned, one expired long ago with a seat still
    // given out, one with seats to spare (two copy rows).
    std::string MakeCatalogue(const std::string& name) const {
        const std::string path = Path(name);
        // EXPECT rather than ASSERT is used here, because ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_EQ(slOpen(path, "C"), 0);
        EXPECT_EQ(CreateSchema(), 0);
        // SWIDs 1 and 2 are two rows of one title. SWID 2 has no SeatCounts row yet counts one
        // seat, and so does SWID 3, which gives Spare Seats 4 + 1 = 5 bought and Old Expired 1.
        // Over Used bought 2 and has 3 assigned, which leaves -1 available.
        for (const char* sql :
             {"INSERT INTO licenses (SWID, title, ExpireDate) VALUES (1, 'Spare Seats', ''), "
              "(2, 'Spare Seats', ''), (3, 'Old Expired', '20010101'), (4, 'Over Used', '')",
              "INSERT INTO SeatCounts (SWID, Purchased) VALUES (1, 4), (4, 2)",
              "INSERT INTO SeatAssignments (SWID, Copy, Holder, HolderKind) VALUES "
              "(1, 1, 'PC1', 'D'), (3, 1, 'PC2', 'D'), (4, 1, 'A', 'D'), (4, 2, 'B', 'D'), "
              "(4, 3, 'C', 'P')"}) {
            // slGetError is streamed so a failed insert shows the engine's reason.
            EXPECT_EQ(slExe(sql, "E"), 0) << sql << ": " << slGetError();
        }
        slClose();
        return path;
    }
};

TEST_F(ReportCommandTest, CsvHoldsEveryTitleMostUrgentFirst) {
    const std::string catalogue = MakeCatalogue("c.db3");
    const Outcome run = Korvane({"--catalogue", catalogue, "--report", Path("r.csv")});
    ASSERT_EQ(run.status, 0) << run.err;
    // Four licence rows make three titles, and the count is of titles.
    EXPECT_EQ(run.out, "3 titles written to " + Path("r.csv") + "\n");
    // Over-assignment comes first, then an expired title that still has a seat given out, then the
    // rest. A status that holds a comma is written in quotes, and a title with nothing to report
    // has an empty status.
    EXPECT_EQ(ReadWholeFile(Path("r.csv")),
              "\xEF\xBB\xBFTitle,Bought,Assigned,Available,Expires,Status\r\n"
              "Over Used,2,3,-1,,Over-assigned by 1 seat\r\n"
              "Old Expired,1,1,0,2001-01-01,\"Expired, 1 seat still assigned\"\r\n"
              "Spare Seats,5,1,4,,\r\n");
}

// One line of the PDF's text per title: its title, bought, assigned and
// available, in that order.
TEST_F(ReportCommandTest, PdfHasATextLineForEachTitle) {
    const std::string catalogue = MakeCatalogue("c.db3");
    // The upper-case ".PDF" is still taken as a PDF, so the extension is matched without regard to
    // case.
    const Outcome run = Korvane({"--catalogue", catalogue, "--report", Path("r.PDF")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The file starts with the marker every PDF starts with.
    ASSERT_EQ(ReadWholeFile(Path("r.PDF")).rfind("%PDF-", 0), 0u);
    // -layout keeps each table row on a single line of text.
    const std::string command = "pdftotext -layout -enc UTF-8 " + ShellQuoted(Path("r.PDF")) + " " +
                                ShellQuoted(Path("r.txt"));
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string text = ReadWholeFile(Path("r.txt"));
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> words;
        std::istringstream split(line);
        for (std::string word; split >> word;) {
            words.push_back(word);
        }
        // Only lines that start with a title's first word and have at least four words are kept,
        // which drops headings and other text.
        if (words.size() >= 4 && (words[0] == "Over" || words[0] == "Old" || words[0] == "Spare")) {
            lines.push_back(words);
        }
    }
    ASSERT_EQ(lines.size(), 3u) << text;
    const std::vector<std::vector<std::string>> expected = {
        {"Over", "Used", "2", "3", "-1"},
        {"Old", "Expired", "1", "1", "0"},
        {"Spare", "Seats", "5", "1", "4"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_GE(lines[i].size(), expected[i].size()) << text;
        // The first five words are the two-word title and its bought, assigned and available
        // counts.
        EXPECT_EQ(std::vector<std::string>(lines[i].begin(), lines[i].begin() + 5), expected[i])
            << text;
    }
    EXPECT_NE(text.find("Licence Report"), std::string::npos) << text;
}

TEST_F(ReportCommandTest, ExitStatuses) {
    const std::string catalogue = MakeCatalogue("c.db3");
    std::ofstream(Path("text.txt")) << "not a catalogue";
    ASSERT_EQ(slOpen(Path("locked.db3"), "C"), 0);
    ASSERT_EQ(CreateSchema(), 0);
    // locked.db3 carries the older protection: an encoded password in the settings row.
    ASSERT_EQ(slExeBind("UPDATE system SET pw = ? WHERE ID = 1",
                        {slBuildBindDat(EncodePassword("s3cret"))}, "E"),
              0);
    slClose();
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        const char* told;
        const char* out;  // the file that must not be there afterwards
    } cases[] = {
        {"an unknown extension",
         {"--catalogue", catalogue, "--report", "r.txt"},
         2,
         "ends in .pdf or .csv",
         "r.txt"},
        {"no extension", {"--catalogue", catalogue, "--report", "pdf"}, 2, ".pdf or .csv", "pdf"},
        {"no file named", {"--catalogue", catalogue, "--report"}, 2, "Missing value", ""},
        {"no catalogue named", {"--report", "r.csv"}, 2, "needs --catalogue", "r.csv"},
        {"with another verb",
         {"--catalogue", catalogue, "--report", "r.csv", "--export", "e.csv"},
         2,
         "cannot be given together",
         "r.csv"},
        {"a missing catalogue",
         {"--catalogue", "missing.db3", "--report", "r.csv"},
         1,
         "There is no catalogue at missing.db3",
         "missing.db3"},
        {"not a catalogue",
         {"--catalogue", "text.txt", "--report", "r.pdf"},
         1,
         "text.txt cannot be opened",
         "r.pdf"},
        {"a folder that does not exist",
         {"--catalogue", catalogue, "--report", "nowhere/r.pdf"},
         1,
         "could not be written to nowhere/r.pdf",
         "nowhere"},
        {"a protected catalogue without its password",
         {"--catalogue", "locked.db3", "--report", "r.csv"},
         1,
         "protected by a password",
         "r.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome run = Korvane(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
        // A failed report writes nothing on standard output.
        EXPECT_EQ(run.out, "");
        // An empty name means there is no file to check; "Missing value" gives no path at all.
        if (*c.out != 0) {
            EXPECT_FALSE(fs::exists(Path(c.out)));
        }
    }
    // A report from a file that is not a database leaves that file untouched.
    EXPECT_EQ(ReadWholeFile(Path("text.txt")), "not a catalogue");
}

}  // namespace
