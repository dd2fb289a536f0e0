// The desktop entry and the MIME description installed with the program, as
// the desktop's own tools read them: accepted without a word, and a catalogue
// file recognised as the program's by its name and by its first bytes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {
// Checks the program's desktop entry and MIME package with the freedesktop tools. The entry must
// hold its launch line and MIME type, and desktop-file-validate must exit 0 and print nothing. The
// MIME package is compiled by update-mime-database in a private folder, and its globs2, magic and
// types outputs must name the catalogue type. Command runs a shell line and keeps its status and
// text, and HasTool uses it to skip a test when a tool is not installed.
const std::string kDesktopFile = std::string(KORVANE_SOURCE_DIR) + "/resources/korvane.desktop";
const std::string kMimeFile = std::string(KORVANE_SOURCE_DIR) + "/resources/korvane-catalogue.xml";
constexpr const char* kMimeType = "application/x-korvane-catalogue";

// A status of -1 means the command could not be started or did not end with a normal exit.
struct ToolRun {
    int status = -1;
    std::string output;  // standard output and error together
};

ToolRun Command(const std::string& command) {
    ToolRun run;
    // popen runs the line through the shell, so callers quote paths. Adding " 2>&1" folds error
    // output into the pipe, so a test can require that a tool printed nothing at all, warnings
    // included.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[512];
    // fread returns 0 at end of stream, which ends the loop, and a short last chunk is appended at
    // its real length.
    while (const std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) {
        run.output.append(buffer, got);
    }
    const int raw = pclose(pipe);
    // pclose gives a wait status rather than an exit code; a tool ended by a signal reads as -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

bool HasTool(const std::string& tool) {
    // "command -v" exits 0 only when the name resolves, so a missing tool leads to a skip rather
    // than a failure.
    return Command("command -v " + tool).status == 0;
}

std::string ReadAll(const std::string& path) {
    // A missing file yields an empty string, so the find checks then fail instead of throwing.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DesktopFiles, TheDesktopEntryOpensCatalogueFiles) {
    const std::string entry = ReadAll(kDesktopFile);
    // The surrounding newlines match only a whole line, so a longer or commented key does not
    // count.
    EXPECT_NE(entry.find("\nExec=korvane %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=" + std::string(kMimeType) + ";\n"), std::string::npos);
    // The text checks above run before the skip, so they still apply where the tool is absent.
    if (!HasTool("desktop-file-validate")) {
        GTEST_SKIP() << "desktop-file-validate is not installed";
    }
    const ToolRun run = Command("desktop-file-validate '" + kDesktopFile + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "") << "not even a hint";
}

TEST(DesktopFiles, TheMimeDatabaseTakesTheCatalogueTypeByNameAndMagic) {
    if (!HasTool("update-mime-database")) {
        GTEST_SKIP() << "update-mime-database is not installed";
    }
    // A data home of its own, as an install's share folder.
    const fs::path share =
        fs::temp_directory_path() / ("korvane-share-" + std::to_string(getpid()));
    const fs::path mime = share / "mime";
    // Clears anything left by an earlier run with the same pid, so copy_file does not fail on an
    // existing target.
    fs::remove_all(share);
    fs::create_directories(mime / "packages");
    fs::copy_file(kMimeFile, mime / "packages" / "korvane-catalogue.xml");

    // The assignment prefix sets XDG_DATA_HOME for this one tool run only.
    const ToolRun run = Command("XDG_DATA_HOME='" + share.string() + "' update-mime-database '" +
                                mime.string() + "'");

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "") << "not a word";
    EXPECT_NE(ReadAll((mime / "globs2").string()).find(std::string(kMimeType) + ":*.db3"),
              std::string::npos);
    const std::string magic = ReadAll((mime / "magic").string());
    EXPECT_NE(magic.find(kMimeType), std::string::npos);
    EXPECT_NE(magic.find("SQLite format 3"), std::string::npos);
    EXPECT_NE(ReadAll((mime / "types").string()).find(kMimeType), std::string::npos);
    // The checks above are EXPECTs and do not return early, so the test reaches this removal after
    // a failed check.
    fs::remove_all(share);
}
}  // namespace
