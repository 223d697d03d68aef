#include "osdep/path_text.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "osdep/paths.h"

namespace {
bool is_drive_colon(const char* path, size_t i) { return HAS_DRIVES && i == 1 && path[1] == ':'; }
}  // namespace

void path_only(char* path) {
    size_t i = std::strlen(path);
    while (i > 0) {
        --i;
        if (is_path_separator(path[i])) {
            path[i] = '\0';
            return;
        }
        if (HAS_DRIVES && path[i] == ':') break;
    }
    path[0] = '\0';
}

int pathnameisdir(const char* path) {
    size_t len = std::strlen(path);
    if (len == 0) return 0;
    // dirsplit may join "." or ".." back onto the directory: room for one more.
    std::vector<char> dir(len + 2), name(len + 2);
    dirsplit(path, dir.data(), name.data());
    return name[0] == '\0' ? 1 : 0;
}

void strip_trailing_separator(char* path) {
    size_t len = std::strlen(path);
    if (len == 0 || !is_path_separator(path[len - 1])) return;
    // A root ("\" or "C:\") keeps its separator: without it the path would
    // name the current directory instead.
    if (len == 1 || (len == 3 && is_drive_colon(path, 1))) return;
    path[len - 1] = '\0';
}

int has_extension(const char* path, const char* ext, char* out) {
    if (out) out[0] = '\0';
    const char* dot = nullptr;
    for (const char* p = path; *p; ++p) {
        if (*p == '.') dot = p;
        if (is_path_separator(*p)) dot = nullptr;  // a dot of a directory is no extension
    }
    if (!dot) return 0;
    const char* found = dot + 1;
    if (out) {
        size_t i = 0;
        for (; found[i] && i + 1 < PATH_BUF; ++i)
            out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(found[i])));
        out[i] = '\0';
    }
    for (;; ++found, ++ext) {
        int a = std::tolower(static_cast<unsigned char>(*found));
        int b = std::tolower(static_cast<unsigned char>(*ext));
        if (a != b) return 0;
        if (a == 0) return 1;
    }
}
