// Test doubles for the engine's two ends: a host that records every call and
// answers from a script, and a console backend that collects output and
// feeds answers line by line.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/engine_host.h"

struct HostCall {
    std::string op;       // "error_box", "print" or "ask"
    std::string caption;
    std::string text;
    bool has_text = true;
    int flags = 0;
};

class RecordingHost : public EngineHost {
public:
    std::vector<HostCall> calls;
    std::deque<char> answers;  // one answer character per ask; '\0' = none
    int refs = 1;
    int* released = nullptr;   // set to count release calls

    int release() override {
        if (released) ++*released;
        return --refs;
    }
    int error_box(const char* caption, const char* text) override {
        calls.push_back({"error_box", caption, text ? text : "", text != nullptr, 0});
        return 0;
    }
    int print(const char* text) override {
        calls.push_back({"print", "", text, true, 0});
        printed += text;
        return static_cast<int>(printed.size());
    }
    int ask(const char* caption, const char* text, int flags, char* answer) override {
        calls.push_back({"ask", caption, text ? text : "", text != nullptr, flags});
        if (answer) {
            answer[0] = answer[1] = answer[2] = '\0';
            if (!answers.empty()) {
                answer[0] = answers.front();
                answers.pop_front();
            }
        }
        return 0;
    }
    std::string printed;
};

class ScriptedConsole : public ConsoleBackend {
public:
    std::string output;
    std::string progress;  // the progress display, kept apart from the rest
    std::deque<std::string> lines;  // answers; none left gives an empty answer
    int reads = 0;

    int write(const char* text) override {
        output += text;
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
