// What every fuzz target needs first: the engine initialised once, with a
// console that shows nothing and declines every question.
#pragma once

#include "archive/engine_init.h"
#include "core/console.h"
#include "core/engine.h"

namespace fuzz_engine {

class SilentConsole : public ConsoleBackend {
public:
    int write(const char*) override { return 0; }
    char* read_line(char* answer) override {
        answer[0] = 'n';
        answer[1] = '\0';
        return answer;
    }
};

// Initialises the engine on the first call only.
inline void quiet_engine() {
    static const bool ready = [] {
        static SilentConsole console;
        set_console_backend(&console);
        engine_init();
        return true;
    }();
    (void)ready;
}

}  // namespace fuzz_engine
