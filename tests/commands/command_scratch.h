// The command tests' scratch directory, named by absolute paths.
#pragma once

#include <filesystem>
#include <string>

#include "core/engine.h"
#include "support/engine_scratch.h"
#include "support/scripted_console.h"

// SetUp() stores root() in dir, and path(), make_file() and exists() build on that. Until it has
// run dir is empty and names resolve against the current directory, so an overriding SetUp() must
// call it.
class CommandScratch : public EngineScratch {
protected:
    void SetUp() override {
        EngineScratch::SetUp();
        dir = root();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void make_file(const std::string& name, const std::string& text = "x") const {
        write_file(path(name), text);
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

    std::filesystem::path dir;
};
