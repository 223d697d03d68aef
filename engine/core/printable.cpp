#include "core/printable.h"

#include <cstdio>

namespace {

std::string escaped(std::string_view name, bool keep_lines) {
    std::string shown;
    shown.reserve(name.size());
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 0x20 && c != 0x7F) || (keep_lines && (c == '\n' || c == '\t'))) {
            shown += ch;
            continue;
        }
        switch (c) {
            case '\t': shown += "\\t"; break;
            case '\n': shown += "\\n"; break;
            case '\r': shown += "\\r"; break;
            default: {
                char octal[8];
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
    if (text == "\a") return std::string(text);
    return escaped(text, true);
}
