// A fresh directory per test, removed with everything in it afterwards, and a
// console that records what the engine prints.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "archive/engine_init.h"
#include "core/console.h"
#include "core/engine.h"

// SetUp() initializes the engine and makes the directory, and TearDown() undoes both. path(),
// make_file() and exists() take names relative to dir.
class ScratchDir : public testing::Test {
protected:
    void SetUp() override {
        engine_init();
        std::string pattern = (std::filesystem::temp_directory_path() / "qxcmdXXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern must be writable and holds the real name
        // afterwards.
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the teardown.
        std::filesystem::remove_all(dir, ec);
        engine_reset();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void make_file(const std::string& name, const std::string& text = "x") const {
        FILE* f = std::fopen(path(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

    std::filesystem::path dir;
};

// Installs itself for its lifetime and puts the earlier backend back, so nested consoles must end
// in reverse order.
class RecordingConsole : public ConsoleBackend {
public:
    RecordingConsole() { previous = set_console_backend(this); }
    ~RecordingConsole() override { set_console_backend(previous); }
    int write(const char* t) override {
        text += t;
        return static_cast<int>(std::char_traits<char>::length(t));
    }
    char* read_line(char* answer) override {
        // Every prompt gets an empty answer, which needs room for one character.
        answer[0] = '\0';
        return answer;
    }
    std::string text;

private:
    ConsoleBackend* previous = nullptr;
};
