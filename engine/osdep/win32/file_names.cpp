#include "osdep/file_names.h"

#include <cctype>

namespace {

bool is_separator(unsigned char c) { return c == '\\' || c == '/'; }

}  // namespace

// Windows names are the same whatever their case, and either separator
// separates.
bool same_file_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (is_separator(x) && is_separator(y)) continue;
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
}
