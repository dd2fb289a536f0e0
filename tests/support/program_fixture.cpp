#include "support/program_fixture.h"
#include "shell/program_reset.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/app_context.h"
#include "base/clock.h"
#include "db/engine/sl.h"
#include "db/schema.h"
#include "protection/derived_key.h"
#include "shell/form_registry.h"
#include "shell/single_instance.h"
#include "shell/startup.h"
#include "ui/ez.h"

namespace fs = std::filesystem;

void ProgramTest::SetUp() {
    // A test that runs part of itself in a child program hands it its folders.
    if (const char* given = std::getenv("KORVANE_TEST_ROOT")) {
        root_ = given;
        keepRoot_ = true;
    } else {
        char pattern[] = "/tmp/korvane-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = std::string(pattern) + "/";
    }
    programFolder_ = root_ + "program/";
    dataHome_ = root_ + "data/";
    configHome_ = root_ + "config/";
    // The log's folder ($XDG_STATE_HOME/Korvane/) is also the current folder, so
    // that nothing is written to the current folder unseen.
    workFolder_ = root_ + "state/Korvane/";
    for (const auto& folder : {programFolder_, dataHome_, configHome_, workFolder_}) {
        fs::create_directories(folder);
    }
    previousFolder_ = fs::current_path().string();
    fs::current_path(workFolder_);
    setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
    setenv("XDG_STATE_HOME", (root_ + "state/").c_str(), 1);
    // The running program's socket: each test's program is alone.
    setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);

    slClose();
    EZ_RESET();
    ResetProgramState();
    // Keys made by the tests cost the least the library allows (the catalogue
    // stores the cost it was made with); one test derives at the real cost.
    SetNewKeyCost(sodium::LeastKeyCost());
    EZ_SETAPPPATH(programFolder_);
    EZ_SETENTRYPOINTS(FormDesign, FormEvents);
    SetClock(ClockTime{2014, 8, 31, 10, 15, 30});
    dialogs_ = std::make_unique<ScriptedDialogs>();
}

void ProgramTest::TearDown() {
    StopListeningForLaterStarts();
    EZ_RESET();
    dialogs_.reset();
    slClose();
    SetClock(std::nullopt);
    fs::current_path(previousFolder_);
    if (!keepRoot_) {
        std::error_code error;
        fs::remove_all(root_, error);
    }
}

void ProgramTest::StartProgram() {
    StartUp();
}

void ProgramTest::MakeCatalogue(const std::string& path) {
    ASSERT_EQ(slOpen(path, "C"), 0) << slGetError();
    ASSERT_EQ(CreateSchema(), 0);
    slClose();
}

void ProgramTest::WriteFile(const std::string& path, const std::string& content) {
    std::error_code ignored;
    fs::create_directories(fs::path(path).parent_path(), ignored);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
}

std::string ProgramTest::ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}
