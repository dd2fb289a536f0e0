// The per-user application-data folder: where it is, how the program's names
// are joined to it, and what is created on the way.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/platform_paths.h"
#include "support/program_fixture.h"

namespace fs = std::filesystem;

namespace {

using AppDataFolderTest = ProgramTest;

TEST_F(AppDataFolderTest, NamesAreJoinedToTheDataHomeWithoutStraySeparators) {
    const struct {
        std::string name;
        std::string subName;
        std::string tail;
    } cases[] = {
        {"Korvane", "", "Korvane/"},
        {"/Korvane\\", "\\Backups//", "Korvane/Backups"},
        {"Korvane", "Sub", "Korvane/Sub"},
        // name + "/" + sub-name is cut to 63 characters.
        {std::string(40, 'n'), std::string(40, 's'),
         std::string(40, 'n') + "/" + std::string(22, 's')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " + " + c.subName);
        EXPECT_EQ(GetAppDataFolder(c.name, c.subName), DataHome() + c.tail);
    }
    EXPECT_FALSE(fs::exists(DataHome() + "Korvane")) << "the sub folders are not created";
}

TEST_F(AppDataFolderTest, DataHomeIsCreatedOrTakenFromHome) {
    const std::string missing = Root() + "fresh/share/";
    setenv("XDG_DATA_HOME", missing.c_str(), 1);
    EXPECT_EQ(GetAppDataFolder("Korvane", ""), missing + "Korvane/");
    EXPECT_TRUE(fs::is_directory(missing)) << "the data home itself is created";

    // A relative or missing XDG_DATA_HOME falls back to ~/.local/share.
    const char* home = std::getenv("HOME");
    const std::string previousHome = home ? home : "";
    setenv("HOME", (Root() + "home").c_str(), 1);
    for (const char* relative : {"relative/data", ""}) {
        setenv("XDG_DATA_HOME", relative, 1);
        EXPECT_EQ(GetAppDataFolder("Korvane", ""), Root() + "home/.local/share/Korvane/")
            << "XDG_DATA_HOME=" << relative;
    }
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(GetAppDataFolder("Korvane", ""), Root() + "home/.local/share/Korvane/");

    // A data home that cannot exist gives an empty text.
    WriteFile(Root() + "plain", "x");
    setenv("XDG_DATA_HOME", (Root() + "plain/share").c_str(), 1);
    EXPECT_EQ(GetAppDataFolder("Korvane", ""), "");
    setenv("HOME", previousHome.c_str(), 1);
}

// Flushing to the disk works on a file and on a folder (its list of names),
// and a path that is not there gives the system's reason.
TEST_F(AppDataFolderTest, FlushToDiskTakesFilesAndFoldersAndTellsWhatIsMissing) {
    WriteFile(Root() + "written.bin", "some bytes");
    const struct {
        std::string path;
        int expected;
    } cases[] = {
        {Root() + "written.bin", 0},
        {Root(), 0},
        {Root() + "missing.bin", ENOENT},
        {Root() + "written.bin/below", ENOTDIR},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FlushToDisk(c.path), c.expected) << c.path;
    }
}

}  // namespace
