/*
 * Judges a path component by its text alone, without asking the system. Whole-name cases are
 * settled first; then the part before the first dot is cut out and compared with the device words,
 * letter case ignored.
 */
#include "osdep/reserved_names.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

namespace {
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool stem_is(const char* stem, size_t len, const char* word) {
    if (len != std::strlen(word)) return false;
    for (size_t i = 0; i < len; ++i)
        if (upper(stem[i]) != word[i]) return false;
    return true;
}
}  // namespace

bool is_reserved_device_name(const char* name, size_t len) {
    if (len == 0) return false;
    if ((len == 1 && name[0] == '.') || (len == 2 && name[0] == '.' && name[1] == '.')) return false;
    const char last = name[len - 1];
    if (last == '.' || last == ' ') return true;
    // The device is the part before the first dot, blanks after it ignored.
    size_t stem = 0;
    while (stem < len && name[stem] != '.') ++stem;
    while (stem > 0 && name[stem - 1] == ' ') --stem;
    for (const char* word : {"CON", "PRN", "AUX", "NUL"})
        if (stem_is(name, stem, word)) return true;
    // The length test comes first, so that name[3] is inside the stem: "com1.txt" has a stem of 4
    // and matches, "com0" and "com10" (a stem of 5) do not.
    if (stem == 4 && (stem_is(name, 3, "COM") || stem_is(name, 3, "LPT")) && name[3] >= '1' && name[3] <= '9')
        return true;
    return false;
}
