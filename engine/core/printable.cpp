#include "core/printable.h"

#include <cstdio>

std::string printable_name(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7F) {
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
