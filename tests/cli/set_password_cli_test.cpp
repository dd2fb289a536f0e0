// korvane --catalogue FILE --set-password, run as a script runs it: a protected
// catalogue made, its password changed and removed, each refusal changing
// nothing. The program derives its keys at their full cost here.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "db/engine/sl.h"
#include "protection/password_store.h"

#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {
using Outcome = ProgramOutcome;

// Each test works in its own folder under the temp directory, named after the process id, and the
// catalogue file in it is reached from both the child program and this process.
class SetPasswordCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("korvane_setpw_" + std::to_string(::getpid()));
        // Clearing the folder first removes a cat.db3 left by an earlier run with the same process
        // id, so the first run really creates a new protected catalogue.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // Closes any catalogue the engine still holds before the folder and its file are deleted.
        slClose();
        fs::remove_all(folder_);
    }

    // The catalogue is named relatively, so it lands in folder_, where Value reads it. The input
    // holds the program's answers, one per line: current password, then the new one twice.
    Outcome SetPassword(const std::string& input) const {
        return RunProgram(KORVANE_PROGRAM, folder_.string(),
                          {"--catalogue", "cat.db3", "--set-password"}, input);
    }
    // One value of the catalogue, read with the file closed again afterwards.
    std::string Value(const std::string& sql) const {
        // The file is opened in this process and closed again, so the next program run finds it
        // free.
        EXPECT_EQ(slOpen((folder_ / "cat.db3").string()), 0);
        const std::string value = slSelStr(sql);
        slClose();
        return value;
    }

    fs::path folder_;
};

TEST_F(SetPasswordCliTest, MakesChangesAndRemovesThePasswordAndRefusesWhatIsWrong) {
    // The first line is empty because a new catalogue has no current password yet.
    const Outcome made = SetPassword("\nScript-Pass-1\nScript-Pass-1\n");
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string pw = Value("SELECT pw FROM system WHERE ID = 1");
    EXPECT_FALSE(pw.empty());
    // Even after DecodePassword, the stored value must not give back the typed password.
    EXPECT_NE(DecodePassword(pw), "Script-Pass-1");
    // The key derivation settings are recorded: 3 passes and 67108864 bytes, that is 64 MiB.
    EXPECT_EQ(Value("SELECT Passes FROM protection WHERE ID = 1"), "3");
    EXPECT_EQ(Value("SELECT MemoryBytes FROM protection WHERE ID = 1"), "67108864");
    // The key check is kept as hex text so that each refusal below can be shown to leave it
    // unchanged.
    const std::string check = Value("SELECT hex(KeyCheck) FROM protection WHERE ID = 1");
    EXPECT_FALSE(check.empty());

    // The first case differs from the real password only in the case of one letter, so the
    // comparison is case-sensitive. "abcd" has four characters, one short of the minimum. Empty
    // input is answered like a wrong password.
    const struct {
        const char* what;
        const char* input;
        const char* told;
    } refused[] = {
        {"a wrong current password", "Script-pass-1\nOther-Pass-2\nOther-Pass-2\n", "not correct"},
        {"new passwords that differ", "Script-Pass-1\nOther-Pass-2\nOther-Pass-3\n",
         "do not match"},
        {"a new password too short", "Script-Pass-1\nabcd\nabcd\n", "at least 5 characters"},
        {"no input at all", "", "not correct"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const Outcome run = SetPassword(c.input);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
        // The key check is unchanged after each refusal, so each case meets the same catalogue.
        EXPECT_EQ(Value("SELECT hex(KeyCheck) FROM protection WHERE ID = 1"), check);
    }

    const Outcome changed = SetPassword("Script-Pass-1\nOther-Pass-2\nOther-Pass-2\n");
    ASSERT_EQ(changed.status, 0) << changed.err;
    // A successful change writes a new key check.
    EXPECT_NE(Value("SELECT hex(KeyCheck) FROM protection WHERE ID = 1"), check);

    // Removing means giving the current password and then two empty lines. Both the stored
    // password and the key check become empty text.
    const Outcome removed = SetPassword("Other-Pass-2\n\n\n");
    ASSERT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(Value("SELECT pw FROM system WHERE ID = 1"), "");
    EXPECT_EQ(Value("SELECT hex(KeyCheck) FROM protection WHERE ID = 1"), "");

    // With no password set, any non-empty current password is refused.
    const Outcome notEmpty = SetPassword("Other-Pass-2\nScript-Pass-1\nScript-Pass-1\n");
    EXPECT_EQ(notEmpty.status, 1);
    EXPECT_NE(notEmpty.err.find("no password"), std::string::npos) << notEmpty.err;
}

}  // namespace
