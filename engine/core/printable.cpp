/*
 * Escapes control characters in text about to be shown; both public functions share one scan and
 * differ in whether line feeds and tabs pass.
 */
#include "core/printable.h"

#include <cstdio>

namespace {

// Bytes from 0x80 up pass, so UTF-8 names stay readable; as a signed char they would compare below
// 0x20.
bool shown_as_is(unsigned char c, bool keep_lines) {
    return (c >= 0x20 && c != 0x7F) || (keep_lines && (c == '\n' || c == '\t'));
}

std::string escaped(std::string_view name, bool keep_lines) {
    // Most names need nothing: they are copied whole.
    size_t plain = 0;
    while (plain < name.size() && shown_as_is(static_cast<unsigned char>(name[plain]), keep_lines)) ++plain;
    if (plain == name.size()) return std::string(name);
    std::string shown;
    shown.reserve(name.size() + 8);
    shown.append(name.data(), plain);
    for (char ch : name.substr(plain)) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (shown_as_is(c, keep_lines)) {
            shown += ch;
            continue;
        }
        switch (c) {
            case '\t': shown += "\\t"; break;
            case '\n': shown += "\\n"; break;
            case '\r': shown += "\\r"; break;
            default: {
                char octal[8];
                // Always three digits, so a digit following in the name stays distinct: 0x1B then
                // "7" gives \0337.
                std::snprintf(octal, sizeof octal, "\\%03o", c);
                shown += octal;
            }
        }
    }
    return shown;
}

}  // namespace

std::string printable_name(std::string_view name) { return escaped(name, false); }

std::string printable_text(std::string_view text) {
    // Without this exception the bell would come out as \007.
    if (text == "\a") return std::string(text);
    return escaped(text, true);
}
