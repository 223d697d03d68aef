// Fuzz target of the command processor's text handling: the input is split
// into an option string, a template, a path and command words; the option
// parser runs over the words to the end, and the template is expanded both
// as a line and as words. Nothing may read or write outside its buffers, and
// every parse must end.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/command_template.h"
#include "commands/option_parser.h"
#include "osdep/platform.h"

namespace {

// Pieces separated by NUL bytes: options, template, path, then the words.
std::vector<std::string> pieces(const uint8_t* data, size_t size) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            out.emplace_back();
        else
            out.back() += static_cast<char>(data[i]);
    }
    while (out.size() < 4) out.emplace_back();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> p = pieces(data, size);
    const std::string& options = p[0];
    const std::string& text = p[1];
    const std::string& path = p[2];

    std::vector<std::string> words(p.begin() + 3, p.end());
    words.insert(words.begin(), "cmd");
    std::vector<char*> table;
    for (std::string& w : words) table.push_back(&w[0]);
    table.push_back(nullptr);
    opt_reset();
    opt_state.opterr = 0;
    opt_state.slash_marks = (size & 1) != 0;
    const int count = static_cast<int>(words.size());
    // Every call consumes at least one character of the words, so a parse
    // that has not ended after this many calls never will.
    size_t limit = 4;
    for (const std::string& w : words) limit += w.size() + 2;
    int c;
    while ((c = opt_parse(count, table.data(), options.c_str())) != -1) {
        if (--limit == 0) __builtin_trap();
        if (c != '?' && opt_state.optarg) (void)std::strlen(opt_state.optarg);
    }
    if (opt_state.optind < 1 || opt_state.optind > count) __builtin_trap();

    char buf[PATH_BUF];
    std::snprintf(buf, sizeof buf, "%s", text.c_str());
    expand_command(buf, path.c_str());
    std::vector<std::string> expanded = expand_command_words(text.c_str(), path.c_str());
    (void)split_words(command_line_text(expanded).c_str());
    return 0;
}
