/*
 * Chooses the texts that draw a tree's branches and measures how many columns a printed text
 * takes. The engine's redirection flag is tested before the locale. The drawing set and
 * display_width ask the same locale question, which reads the environment afresh on each call.
 */
#include "tree/tree_connectors.h"

#include <cctype>
#include <cstdlib>

#include "core/engine_state.h"

namespace {

constexpr TreeConnectors ASCII = {"|   ", "+---", "\\---"};
constexpr TreeConnectors CP437 = {"\xB3   ", "\xC3\xC4\xC4\xC4", "\xC0\xC4\xC4\xC4"};
constexpr TreeConnectors UTF8 = {"\u2502   ", "\u251C\u2500\u2500\u2500", "\u2514\u2500\u2500\u2500"};

bool names_utf8(const char* value) {
    std::string v;
    for (const char* p = value; *p; ++p)
        if (*p != '-' && *p != '_') v += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    // Lowercased and stripped of "-" and "_", "en_US.UTF-8" is "enus.utf8" here.
    return v.find("utf8") != std::string::npos;
}

}  // namespace

const TreeConnectors& ascii_connectors() { return ASCII; }
const TreeConnectors& cp437_connectors() { return CP437; }
const TreeConnectors& utf8_connectors() { return UTF8; }

bool locale_is_utf8() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first non-empty variable decides alone: LC_ALL=C gives false even if LANG names
        // UTF-8.
        if (value && *value) return names_utf8(value);
    }
    return false;
}

const TreeConnectors& tree_connectors() {
    if (engine_state->stdout_is_file) return ASCII;
    return locale_is_utf8() ? UTF8 : CP437;
}

int display_width(const std::string& text) {
    if (!locale_is_utf8()) return static_cast<int>(text.size());
    int width = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++width;  // continuation bytes add no column
    return width;
}
