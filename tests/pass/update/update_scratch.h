// The update tests' scratch directory, with a temporary directory of its own
// (so that a temporary archive left behind is seen).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "stream/temp_names.h"
#include "support/engine_scratch.h"

class UpdateScratch : public EngineScratch {
protected:
    void SetUp() override {
        EngineScratch::SetUp();
        tmp_ = root() + "/tmp";
        std::filesystem::create_directories(tmp_);
        for (const char* name : {"TEMP", "TMP", "TMPDIR"})
            env_.push_back(std::make_unique<EnvScope>(name, tmp_.c_str()));
        // Member temporary files are named once per run, in the temporary
        // directory of that moment: each test has a directory of its own.
        engine_reset();
    }
    void TearDown() override {
        env_.clear();
        EngineScratch::TearDown();
    }

    static std::string contents(const std::string& name) { return read_file(name); }
    // Files in the private temporary directory.
    std::vector<std::string> temp_files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(tmp_))
            names.push_back(e.path().filename().string());
        return names;
    }

private:
    std::string tmp_;
    std::vector<std::unique_ptr<EnvScope>> env_;
};
