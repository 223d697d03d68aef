// Member names are stored with the separators of the system that wrote them;
// names made on DOS are upper case and are folded so they look native here.
#include "archive/member_names.h"

#include <cctype>
#include <cstring>

#include "core/engine_state.h"
#include "osdep/platform.h"

namespace {

bool is_sep(char c) { return c == '/' || c == '\\'; }
bool is_lower(char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }

// No lower-case letter and no space in [begin, end).
bool upper_only(const char* begin, const char* end) {
    for (const char* p = begin; p < end; ++p)
        if (is_lower(*p) || *p == ' ') return false;
    return true;
}

bool looks_like_dos_name(const char* begin, const char* end) {
    if (end - begin < 2) return false;
    const char* dot = nullptr;
    for (const char* p = begin; p < end; ++p) {
        if (*p != '.') continue;
        if (dot) return false;  // two dots
        dot = p;
    }
    if (dot && end - (dot + 1) > 3) return false;
    if (upper_only(begin, end)) return true;
    const ptrdiff_t ext_len = dot ? end - (dot + 1) : 0;
    return ext_len >= 2 && upper_only(dot + 1, end);
}

}  // namespace

void lower_dos_names(char* text) {
    char* begin = text;
    while (*begin) {
        char* end = begin;
        while (*end && !is_sep(*end)) ++end;
        if (looks_like_dos_name(begin, end))
            for (char* p = begin; p < end; ++p)
                *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        begin = *end ? end + 1 : end;
    }
}

void normalize_member_name(TARMEMBER* member) {
    bool foreign = false;
    for (const char* p = member->name; *p; ++p)
        if (is_sep(*p) && *p != PATH_SEP) foreign = true;
    if (foreign)
        for (char* p = member->name; *p; ++p)
            if (is_sep(*p)) *p = PATH_SEP;
    const int32_t host = engine_state->host_kind;
    if (lower_names || (member->os_kind == 1 && (host == 2 || host == 3))) lower_dos_names(member->name);
}
