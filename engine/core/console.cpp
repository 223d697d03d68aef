#include "core/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "osdep/paths.h"

namespace {

constexpr size_t CONSOLE_BUFFER = 512;
constexpr int ANSWER_MAX = 255;

// The terminal: output to the standard output, answers from the standard
// input; the end of input is an empty answer.
class TerminalConsole : public ConsoleBackend {
public:
    int write(const char* text) override {
        std::fputs(text, stdout);
        return 0;
    }
    char* read_line(char* answer) override {
        std::fflush(stdout);
        answer[0] = '\0';
        std::string line;
        int c;
        while ((c = std::fgetc(stdin)) != EOF && c != '\n') line += static_cast<char>(c);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > ANSWER_MAX) line.resize(ANSWER_MAX);
        std::memcpy(answer, line.c_str(), line.size() + 1);
        // Typed answers end their own line; a piped one does not.
        if (!stdin_is_terminal()) std::fputs("\n", stdout);
        return answer;
    }
};

TerminalConsole terminal;
ConsoleBackend* backend = &terminal;

}  // namespace

ConsoleBackend* set_console_backend(ConsoleBackend* b) {
    ConsoleBackend* old = backend;
    backend = b ? b : &terminal;
    return old;
}

int con_write(const char* text) { return backend->write(text); }

int con_printf(const char* format, ...) {
    char small[CONSOLE_BUFFER];
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return 0;
    }
    if (n < static_cast<int>(sizeof small)) {
        va_end(again);
        con_write(small);
        return n;
    }
    // Longer than the console's line buffer: written whole, never cut inside.
    std::string large(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&large[0], large.size(), format, again);
    va_end(again);
    large.resize(static_cast<size_t>(n));
    con_write(large.c_str());
    return n;
}

char* input_line(char* answer) { return backend->read_line(answer); }
