// A test that works in a fresh current directory (removed afterwards), with
// the engine at its start values before and after.
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "archive/engine_init.h"
#include "core/engine_state.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

class EngineScratch : public ::testing::Test {
protected:
    void SetUp() override {
        engine_init();
        ASSERT_FALSE(scratch_.path().empty()) << "no scratch directory";
        cwd_.emplace(scratch_.path());
    }
    void TearDown() override {
        cwd_.reset();
        engine_reset();
    }

    // Files and directories are made relative to the scratch directory,
    // which is the current directory during the test.
    static void file(const std::string& name, const std::string& content = "x") { write_file(name, content); }
    static void dir(const std::string& name) { std::filesystem::create_directories(name); }
    static std::string read_all(const std::string& name) { return read_file(name); }
    const std::string& root() const { return scratch_.path(); }

private:
    ScratchDir scratch_;
    std::optional<InDirectory> cwd_;
};
