// A fresh folder per test and a database made in it; the engine is closed after
// every test so the next one starts with nothing open.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "db/engine/sl.h"

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        folder_ = std::filesystem::temp_directory_path() /
                  ("korvane-engine-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(folder_);
    }

    void TearDown() override {
        slClose();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    // Creates "test.db", opens it and runs the statements on it.
    void OpenNewDatabase(const std::string& statements) {
        ASSERT_EQ(slOpen(PathOf("test.db"), "C"), 0) << slGetError();
        ASSERT_EQ(slExe(statements), 0) << slGetError();
    }

    std::filesystem::path folder_;
};
