// Fuzz target of the texts the setup program makes from outside input: the
// desktop entry's values and Exec arguments (a directory name must never
// end its line or start a key), the terminal's safe form of a name, and
// the terminal prompts reading answers.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop_entry.h"
#include "terminal_prompt.h"

namespace {

void no_line_breaks(const std::string& text) {
    for (char c : text)
        if (c == '\n' || c == '\r') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string value = text.substr(0, text.find('\0'));

    no_line_breaks(desktop_string(value));
    const std::string escaped = desktop_exec_argument(value);
    no_line_breaks(escaped);
    // Undo the string escapes, then read the quoting: every '"', '`', '$'
    // and '\\' inside is escaped and every '%' doubled, so the argument can
    // neither end early nor name a field code.
    std::string arg;
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\') {
            arg += escaped[i];
            continue;
        }
        if (++i == escaped.size()) std::abort();
        const char e = escaped[i];
        arg += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
    }
    if (arg.size() < 2 || arg.front() != '"' || arg.back() != '"') std::abort();
    for (size_t i = 1; i + 1 < arg.size(); ++i) {
        const char c = arg[i];
        if (c == '\\') {
            if (++i + 1 >= arg.size()) std::abort();
            continue;
        }
        if (c == '"' || c == '`' || c == '$') std::abort();
        if (c == '%') {
            if (i + 2 >= arg.size() || arg[i + 1] != '%') std::abort();
            ++i;
        }
    }
    auto lines = [](const std::string& e) { return std::count(e.begin(), e.end(), '\n'); };
    if (lines(desktop_entry_text(value, value, value + "/vrdriv.exe", value)) !=
        lines(desktop_entry_text("a", "a", "a/vrdriv.exe", "a")))
        std::abort();

    for (char c : terminal_safe(value))
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') || c == 0x7F) std::abort();

    // The answers: the whole input as what a user types.
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size ? size : 1, "rb");
    FILE* out = std::fopen("/dev/null", "w");
    if (!in || !out) std::abort();
    const std::vector<PromptButton> buttons = {{"&Yes", 1}, {"&No", 2}, {"Cancel", 3}};
    for (int round = 0; round < 4; ++round) {
        const int r = choose_button(in, out, buttons, round & 1 ? 2 : -1, -7);
        if (r != 1 && r != 2 && r != 3 && r != -7) std::abort();
        if (r == -7) break;
    }
    std::string line;
    while (read_terminal_line(in, line))
        if (line.find('\n') != std::string::npos) std::abort();
    std::fclose(in);
    std::fclose(out);
    return 0;
}
