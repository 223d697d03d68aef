#include "osdep/name_key.h"

#include <cctype>

// Windows names are the same whatever their case, and either separator
// separates.
std::string file_name_key(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        if (c == '/') c = '\\';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}
