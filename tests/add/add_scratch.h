// A fresh directory to work in for one test, removed afterwards, with small
// helpers to fill it, and the engine put to its start values.
#pragma once

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "archive/engine_init.h"
#include "core/engine_state.h"

class AddScratch : public ::testing::Test {
protected:
    void SetUp() override {
        engine_init();
        std::string pattern = (std::filesystem::temp_directory_path() / "qxaddXXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        ASSERT_NE(made, nullptr);
        root_ = std::filesystem::canonical(made).string();
        old_cwd_ = std::filesystem::current_path().string();
        ASSERT_EQ(::chdir(root_.c_str()), 0);
    }
    void TearDown() override {
        if (::chdir(old_cwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << old_cwd_;
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        engine_reset();
    }

    // Files and directories are made relative to the scratch directory,
    // which is the current directory during the test.
    static void file(const std::string& name, const std::string& content = "x") {
        std::filesystem::path p(name);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::ofstream(name, std::ios::binary) << content;
    }
    static void dir(const std::string& name) { std::filesystem::create_directories(name); }
    static void set_mtime(const std::string& name, time_t t) {
        struct utimbuf times{t, t};
        ASSERT_EQ(::utime(name.c_str(), &times), 0);
    }
    const std::string& root() const { return root_; }

private:
    std::string root_;
    std::string old_cwd_;
};
