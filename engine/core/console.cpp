#include "core/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/printable.h"
#include "osdep/paths.h"

namespace {

constexpr size_t CONSOLE_BUFFER = 512;
constexpr int ANSWER_MAX = 255;

// The terminal, as tar and lhasa use it: what the run produces on the
// standard output, what it says about itself on the standard error, so a
// redirected listing holds only the listing and a question is still seen.
class TerminalConsole : public ConsoleBackend {
public:
    bool data_to_stderr = false;
    bool answers_from_terminal = false;
    bool progress = true;
    // 0 not yet looked at, 1 opened, -1 none to be had.
    int terminal_state = 0;
    std::FILE* terminal = nullptr;
    bool progress_line_open = false;

    ~TerminalConsole() override {
        if (terminal) std::fclose(terminal);
    }

    int write(const char* text) override {
        end_progress_line();
        // A member line still in the standard output's buffer comes first.
        std::fflush(stdout);
        // Names go into messages as they are stored: their control
        // characters are shown, never obeyed by the terminal.
        std::fputs(printable_text(text).c_str(), stderr);
        return 0;
    }
    int write_data(const char* text) override {
        end_progress_line();
        const std::string shown = printable_text(text);
        if (data_to_stderr) {
            std::fputs(shown.c_str(), stderr);
        } else {
            std::fputs(shown.c_str(), stdout);
            // On a terminal the line shows as it is made; in a file the
            // buffer does its work.
            if (stderr_on_terminal()) std::fflush(stdout);
        }
        return 0;
    }
    int write_progress(const char* text) override {
        if (!shows_progress()) return 0;
        std::fflush(stdout);
        std::fputs(text, stderr);
        std::fflush(stderr);
        const size_t n = std::strlen(text);
        // A line that ends in "\r" has been wiped by its writer.
        progress_line_open = n > 0 && text[n - 1] != '\n' && text[n - 1] != '\r';
        return 0;
    }
    bool shows_progress() { return progress && stderr_on_terminal(); }

    char* read_line(char* answer) override {
        end_progress_line();
        std::fflush(stdout);
        std::fflush(stderr);
        answer[0] = '\0';
        std::FILE* in = answer_source();
        if (!in) {
            // Nobody to ask: the empty answer, which is the default.
            std::fputs("\n", stderr);
            return answer;
        }
        std::string line;
        int c;
        while ((c = std::fgetc(in)) != EOF && c != '\n') line += static_cast<char>(c);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > ANSWER_MAX) line.resize(ANSWER_MAX);
        std::memcpy(answer, line.c_str(), line.size() + 1);
        // Typed answers end their own line; a piped one does not.
        if (in == stdin && !stdin_is_terminal()) std::fputs("\n", stderr);
        return answer;
    }

private:
    std::FILE* answer_source() {
        if (!answers_from_terminal) return stdin;
        if (terminal_state == 0) {
            terminal = static_cast<std::FILE*>(open_terminal_input());
            terminal_state = terminal ? 1 : -1;
        }
        return terminal;
    }
    // Asked of the system once: a listing writes a line for every member.
    bool stderr_on_terminal() {
        if (stderr_state == 0) stderr_state = stderr_is_terminal() ? 1 : -1;
        return stderr_state > 0;
    }
    int stderr_state = 0;  // 0 not yet asked, 1 a terminal, -1 not
    // A progress line ends before anything else is written after it.
    void end_progress_line() {
        if (!progress_line_open) return;
        progress_line_open = false;
        std::fputs("\n", stderr);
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

void console_data_to_stderr(bool on) { terminal.data_to_stderr = on; }
void console_answers_from_terminal(bool on) { terminal.answers_from_terminal = on; }
void console_progress(bool on) { terminal.progress = on; }
bool console_progress_shown() { return backend == &terminal && terminal.shows_progress(); }

int con_write(const char* text) { return backend->write(text); }
int con_write_data(const char* text) { return backend->write_data(text); }
int con_write_progress(const char* text) { return backend->write_progress(text); }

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
