// The test double of the engine's host: it records every call and answers
// from a script. The console double (the other end) comes with it.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/engine_host.h"
#include "support/scripted_console.h"

struct HostCall {
    std::string op;  // "error_box", "print" or "ask"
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
    int* released = nullptr;  // set to count release calls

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
