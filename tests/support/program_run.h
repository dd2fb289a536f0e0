// The built program run as a script runs it: in a given folder, without any
// display, with a text on standard input; its exit status and what it printed.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct ProgramOutcome {
    int status = -1;  // -1 when the program did not end by itself
    std::string out;
    std::string err;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text as one word of the shell, whatever it holds.
inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs `program` with `arguments` in `folder` (which must exist); its standard
// input, output and error pass through files of that folder.
inline ProgramOutcome RunProgram(const std::string& program, const std::string& folder,
                                 const std::vector<std::string>& arguments,
                                 const std::string& input = "") {
    const std::string place = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    std::ofstream(place + "stdin", std::ios::binary | std::ios::trunc) << input;
    std::string command = "cd " + ShellQuoted(place) +
                          " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                          ShellQuoted(program);
    for (const std::string& argument : arguments) {
        command += " " + ShellQuoted(argument);
    }
    command += " < stdin > stdout 2> stderr";
    const int raw = std::system(command.c_str());
    ProgramOutcome run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadWholeFile(place + "stdout");
    run.err = ReadWholeFile(place + "stderr");
    return run;
}

// A test with a fresh folder of its own for the program's files, removed again
// afterwards.
class ProgramFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("korvane_run_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};
