// A fresh current directory for one test, removed afterwards, with the
// engine and the volume settings put back to their start values.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "archive/engine_init.h"
#include "archive/volume_names.h"
#include "archive/volume_write.h"
#include "core/engine_state.h"

// Moves the whole process into its own directory for each test, so relative names given to the
// helpers or to the engine land there. The working directory and volume settings are process-wide,
// so a test sees what the previous one left unless they are set again here.
class VolumeScratch : public ::testing::Test {
protected:
    void SetUp() override {
        engine_init();
        // mkdtemp overwrites the six X characters in place, so pattern then holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "qxvolXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Resolves symlinks in the temp path, so root_ has the form current_path() reports after
        // the chdir.
        root_ = std::filesystem::canonical(pattern).string();
        old_cwd_ = std::filesystem::current_path().string();
        ASSERT_EQ(::chdir(root_.c_str()), 0);
        current_volume = 1;
        first_volume_flag = 1;
    }
    void TearDown() override {
        volume_limit = 0;
        volumes_side_by_side = 0;
        // Leaves the directory before it is deleted.
        if (::chdir(old_cwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << old_cwd_;
        // With an error code, a failed removal is ignored instead of throwing.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        engine_reset();
    }

    static void file(const std::string& name, const std::string& content = "x") {
        std::filesystem::path p(name);
        // A bare name has no parent, and create_directories would be given an empty path.
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::ofstream(name, std::ios::binary) << content;
    }
    // A file that cannot be opened yields an empty string, just like an empty file.
    static std::string read_all(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string root_;
    std::string old_cwd_;
};
