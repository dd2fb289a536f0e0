// An import killed half way: the catalogue afterwards holds every line either
// whole or not at all, and never a code in plain text.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "entry/import_fixture.h"
#include "protection/code_cipher.h"
#include "protection/protection_stamp.h"

// posix_spawn below hands this environment to the child, so the two variables set with setenv
// reach it.
extern char** environ;

namespace {
namespace fs = std::filesystem;

constexpr const char* kPassword = "kill-Test-9";
// Enough lines that the import is still writing rows when the parent kills it.
constexpr int kLines = 150000;

std::string CodeOf(int line) {
    return "PLAINCODE" + std::to_string(line);
}

// Run by the test below in a program of its own, which it kills.
TEST_F(ImportTest, DISABLED_ImportThatIsKilled) {
    const char* database = std::getenv("KORVANE_KILLED_IMPORT_DB");
    const char* file = std::getenv("KORVANE_KILLED_IMPORT_FILE");
    ASSERT_TRUE(database && file);
    OpenImportWindow();
    ASSERT_EQ(slOpen(database, "E"), 0);
    App().currentDatabase = database;
    SetCurrentPassword(kPassword);
    TakeProtectionStamp();  // as the login does: the codes go under this password
    Choose(file);
    PressImport();
}

TEST_F(ImportTest, AKilledImportLeavesWholeLinesAndNoPlainCode) {
    Start(kPassword);
    // The parent lets go of the catalogue so that only the child writes to it until it is reopened
    // below.
    slClose();
    std::string content;
    for (int i = 1; i <= kLines; ++i) {
        content +=
            Line("Line " + std::to_string(i), CodeOf(i), "notes " + std::to_string(i)) + "\r\n";
    }
    const std::string file = ImportFile(content);
    // SQLite keeps its rollback journal beside the database under this name, and a non-empty
    // journal means a write transaction is open.
    const std::string journal = DatabasePath() + "-journal";

    setenv("KORVANE_KILLED_IMPORT_DB", DatabasePath().c_str(), 1);
    setenv("KORVANE_KILLED_IMPORT_FILE", file.c_str(), 1);
    // The child is this same test program, found through the Linux /proc link, and it runs only
    // the disabled test.
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=ImportTest.DISABLED_ImportThatIsKilled";
    std::string disabled = "--gtest_also_run_disabled_tests";
    std::vector<char*> argv = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), environ), 0);

    // Killed once rows are being written: the journal shows a transaction.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool writing = false;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(journal) && fs::file_size(journal) > 0) {
            writing = true;
            break;
        }
        // With WNOHANG, waitpid returns 0 while the child still runs. Any other result means the
        // import already ended, which fails the test.
        ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the import ended before it was killed";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A short wait so that some rows are written inside the open transaction before the kill.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ASSERT_TRUE(writing) << "the import never began writing";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before it was killed";

    for (const std::string& path : {DatabasePath(), journal}) {
        if (fs::exists(path)) {
            EXPECT_EQ(ReadFile(path).find("PLAINCODE"), std::string::npos)
                << "a plain code in " << path;
        }
    }
    // Opening rolls an unfinished transaction back.
    ASSERT_EQ(slOpen(DatabasePath(), "E"), 0);
    const std::vector<long long> ids = ImportedIds();
    // The commit never finished, so not every line can be stored. Each row that is stored must be
    // whole.
    EXPECT_LT(ids.size(), static_cast<size_t>(kLines));
    for (long long id : ids) {
        const std::string title = Stored(id, "title");
        ASSERT_EQ(title.rfind("Line ", 0), 0u) << title;
        const std::string number = title.substr(5);
        EXPECT_EQ(DecipherText(Stored(id, "RegKey"), kPassword), CodeOf(std::stoi(number)));
        EXPECT_EQ(Stored(id, "Comments"), "notes " + number);
        // CreateDate does not come from the file. It is stamped by the import, the same for every
        // row.
        EXPECT_EQ(Stored(id, "CreateDate"), "20140831");
    }
}

}  // namespace
