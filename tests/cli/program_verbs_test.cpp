// --help, --version and --backup, run as a script runs them: their exit
// statuses, what they print, and a backup copy that opens as the catalogue it
// was taken from.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/backup.h"
#include "db/engine/sl.h"
#include "db/schema.h"

#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {
using Outcome = ProgramOutcome;

// The base fixture supplies folder_ and Path, so each test runs in a folder of its own.
class ProgramVerbsTest : public ProgramFolderTest {
  protected:
    // The program with these arguments, without any display, in the test's folder.
    Outcome Korvane(const std::vector<std::string>& arguments) const {
        return RunProgram(KORVANE_PROGRAM, folder_.string(), arguments);
    }

    // A catalogue holding one licence of this title.
    void MakeCatalogue(const std::string& path, const std::string& title) const {
        // Mode "C" makes a new file, and CreateSchema lays out the tables before the one row is
        // added.
        ASSERT_EQ(slOpen(path, "C"), 0);
        ASSERT_EQ(CreateSchema(), 0);
        // The title is put straight into the SQL text, so the titles given here hold no single
        // quote.
        ASSERT_EQ(slExe("INSERT INTO licenses (SWID, title) VALUES (1, '" + title + "')", "E"), 0);
        slClose();
    }
};

TEST_F(ProgramVerbsTest, HelpListsEveryVerbAndEveryExitStatus) {
    const Outcome run = Korvane({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // "  0  " through "  3  " check that each exit status has its own line in the help.
    for (const char* words :
         {"Usage: korvane [FILE]", "--import CSV", "--export OUT", "--backup DIR", "--report OUT",
          "--version", "--catalogue FILE", "--password-stdin", "Exit statuses:", "  0  ", "  1  ",
          "  2  ", "  3  "}) {
        EXPECT_NE(run.out.find(words), std::string::npos) << words << "\n" << run.out;
    }
}

TEST_F(ProgramVerbsTest, VersionPrintsNameAndVersion) {
    const Outcome run = Korvane({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Korvane 1.8\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(ProgramVerbsTest, BackupWritesADatedCopyThatOpensAsTheCatalogue) {
    const std::string catalogue = Path("Licences.db3");
    MakeCatalogue(catalogue, "Backed-up title");
    fs::create_directories(Path("copies"));
    fs::create_directories(Path("files"));
    std::ofstream(Path("files/licence.txt")) << "attached";

    const Outcome first = Korvane({"--catalogue", catalogue, "--backup", Path("copies")});
    // Two backups back to back must get two different names, so the second never replaces the
    // first.
    const Outcome second = Korvane({"--catalogue", catalogue, "--backup", Path("copies")});

    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(second.status, 0) << second.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Path("copies"))) {
        names.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(names.size(), 2u) << "the second copy never replaces the first";
    for (const std::string& name : names) {
        // Each name starts with the catalogue's stem followed by "_".
        EXPECT_EQ(name.rfind("Licences_", 0), 0u) << name;
        EXPECT_NE(name.find(".backup"), std::string::npos) << name;
        // Both positions are size_t, so they sum to 2 * npos only when neither run printed the
        // name. The check therefore passes when at least one of the two reported it.
        EXPECT_NE(first.out.find(name) + second.out.find(name), 2 * std::string::npos);
        std::string reason;
        EXPECT_EQ(VerifyFullBackup(Path("copies/" + name), reason), 0) << reason;
        // A backup is a folder holding the catalogue and a copy of its files folder.
        std::ifstream attached(Path("copies/" + name + "/files/licence.txt"));
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(attached), {}), "attached");
        ASSERT_EQ(slOpen(Path("copies/" + name + "/Licences.db3"), "E"), 0);
        EXPECT_EQ(slSelStr("SELECT title FROM licenses WHERE SWID = 1"), "Backed-up title");
        slClose();
    }
}

// Nothing is made when the backup cannot be: no catalogue is created to be
// copied, and a missing folder is not made up.
TEST_F(ProgramVerbsTest, BackupThatCannotBeMadeEndsWithStatusOne) {
    const std::string catalogue = Path("Licences.db3");
    MakeCatalogue(catalogue, "x");
    fs::create_directories(Path("copies"));
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* says;
        int status;
    } cases[] = {
        {"no catalogue there",
         {"--catalogue", Path("missing.db3"), "--backup", Path("copies")},
         "There is no catalogue at",
         1},
        {"no backup folder",
         {"--catalogue", catalogue, "--backup", Path("nowhere")},
         "does not exist",
         1},
        {"no --catalogue", {"--backup", Path("copies")}, "needs --catalogue", 1},
        {"no folder named", {"--catalogue", catalogue, "--backup"}, "Missing value", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = Korvane(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // The failed runs created no catalogue and no backup folder, and wrote nothing into the
    // existing one.
    EXPECT_FALSE(fs::exists(Path("missing.db3")));
    EXPECT_FALSE(fs::exists(Path("nowhere")));
    EXPECT_TRUE(fs::is_empty(Path("copies")));
}
}  // namespace
