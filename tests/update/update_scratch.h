// A fresh current directory for one test, with its own temporary directory
// (so that a temporary archive left behind is seen), removed afterwards; the
// engine is put to its start values.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/engine_init.h"
#include "stream/temp_names.h"
#include "core/engine_state.h"

class UpdateScratch : public ::testing::Test {
protected:
    void SetUp() override {
        engine_init();
        namespace fs = std::filesystem;
        static int serial = 0;
        root_ = fs::temp_directory_path() / ("qxupd" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        fs::remove_all(root_);
        fs::create_directories(root_ / "tmp");
        old_cwd_ = fs::current_path();
        fs::current_path(root_);
        for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
            const char* old = std::getenv(name);
            saved_env_.push_back({name, old ? old : "", old != nullptr});
            ::setenv(name, (root_ / "tmp").c_str(), 1);
        }
        // Member temporary files are named once per run, in the temporary
        // directory of that moment: each test has a directory of its own.
        reset_member_temp_names();
    }
    void TearDown() override {
        for (const auto& e : saved_env_) {
            if (e.set)
                ::setenv(e.name, e.value.c_str(), 1);
            else
                ::unsetenv(e.name);
        }
        std::filesystem::current_path(old_cwd_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        reset_member_temp_names();
        engine_reset();
    }

    static void file(const std::string& name, const std::string& content) {
        std::filesystem::path p(name);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::ofstream(name, std::ios::binary) << content;
    }
    static std::string contents(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Files in the private temporary directory.
    std::vector<std::string> temp_files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(root_ / "tmp"))
            names.push_back(e.path().filename().string());
        return names;
    }

private:
    struct SavedVar {
        const char* name;
        std::string value;
        bool set;
    };
    std::filesystem::path root_;
    std::filesystem::path old_cwd_;
    std::vector<SavedVar> saved_env_;
};
