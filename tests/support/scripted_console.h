// The test double of the engine's console: it collects what is written (whole
// and write by write) and feeds answers line by line.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "core/console.h"

class ScriptedConsole : public ConsoleBackend {
public:
    std::string output;               // everything written, in order
    std::vector<std::string> writes;  // one entry per write
    std::string progress;             // the progress display, kept apart from the rest
    std::deque<std::string> lines;    // answers; none left gives an empty answer
    int reads = 0;
    FILE* echo = nullptr;  // also written here (a death test reads stderr)

    int write(const char* text) override {
        output += text;
        writes.emplace_back(text);
        if (echo) std::fputs(text, echo);
        return 0;
    }
    int write_progress(const char* text) override {
        progress += text;
        return 0;
    }
    char* read_line(char* answer) override {
        ++reads;
        answer[0] = '\0';
        if (!lines.empty()) {
            std::string line = lines.front().substr(0, 255);
            lines.pop_front();
            line.copy(answer, line.size());
            answer[line.size()] = '\0';
        }
        return answer;
    }
    // The output's complete lines, without their line feeds.
    std::vector<std::string> output_lines() const {
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t nl; (nl = output.find('\n', start)) != std::string::npos; start = nl + 1)
            out.push_back(output.substr(start, nl - start));
        return out;
    }
};

// Installs a backend for the life of the object.
class ConsoleScope {
public:
    explicit ConsoleScope(ConsoleBackend* b) : previous_(set_console_backend(b)) {}
    ~ConsoleScope() { set_console_backend(previous_); }
    ConsoleScope(const ConsoleScope&) = delete;
    ConsoleScope& operator=(const ConsoleScope&) = delete;

private:
    ConsoleBackend* previous_;
};

// A scripted console that is the engine's console for its own life.
class InstalledConsole : public ScriptedConsole {
public:
    InstalledConsole() : scope_(this) {}

private:
    ConsoleScope scope_;
};
