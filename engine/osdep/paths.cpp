/*
 * Cuts and joins path text, matches wildcards and splits a command line by walking the characters.
 * dirsplit cuts at the last separator and hands "." and ".." to join_path, which settles whether a
 * separator is needed between two parts. The file system is not asked, and no state is kept
 * between calls.
 */
#include "osdep/paths.h"

#include <cctype>
#include <cstring>

int is_path_separator(int c) { return c == '\\' || c == '/' ? 1 : 0; }

int join_path(char* dir, const char* name, size_t cap) {
    size_t d = std::strlen(dir);
    size_t n = std::strlen(name);
    size_t keep = d;
    bool add_sep = false;
    if (d > 0) {
        bool name_sep = n > 0 && is_path_separator(name[0]);
        // Separators on both sides are merged: "a/" and "/b" keep one byte of dir and give "a/b".
        // An empty name after "a" still adds a separator.
        if (is_path_separator(dir[d - 1]))
            keep -= name_sep ? 1 : 0;
        else
            add_sep = !(HAS_DRIVES && dir[d - 1] == ':') && !name_sep;
    }
    if (keep + (add_sep ? 1 : 0) + n + 1 > cap) return -1;
    if (add_sep) dir[keep++] = PATH_SEP;
    std::memcpy(dir + keep, name, n + 1);
    return 0;
}

int dirsplit(const char* path, char* dir, char* name) {
    size_t len = std::strlen(path);
    // Both outputs stay unwritten here, so a caller must deal with an empty path itself.
    if (len == 0) return 0;
    if (dir) dir[0] = '\0';
    if (name) name[0] = '\0';
    size_t i = len;
    while (i > 0 && !is_path_separator(path[i - 1])) --i;
    if (i > 0) {
        size_t sep = i - 1;
        if (name) std::strcpy(name, path + i);
        size_t keep = sep;
        // A root keeps its separator: "/x" gives dir "/", while "a/x" gives "a".
        if (sep == 0 || (HAS_DRIVES && path[sep - 1] == ':')) keep = sep + 1;
        if (dir) {
            std::memcpy(dir, path, keep);
            dir[keep] = '\0';
        }
    } else {
        const char* colon = HAS_DRIVES ? std::strchr(path, ':') : nullptr;
        if (HAS_DRIVES && len == 2 && path[1] == ':') {
            if (dir) std::strcpy(dir, path);
        } else if (colon) {
            // With drives, "C:x" splits into "C:" and "x".
            size_t keep = static_cast<size_t>(colon - path) + 1;
            if (dir) {
                std::memcpy(dir, path, keep);
                dir[keep] = '\0';
            }
            if (name) std::strcpy(name, colon + 1);
        } else if (name) {
            std::strcpy(name, path);
        }
    }
    // "a/.." ends as dir "a/.." with an empty name, which is_dir_path and pathnameisdir take as
    // the sign of a directory.
    if (name && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)) {
        // The directory output is as large as the path, which holds both parts.
        if (dir) join_path(dir, name, len + 1);
        name[0] = '\0';
    }
    return 0;
}

int remove_dot_segments(char* path) {
    size_t i = 0;
    while (path[i]) {
        // Only a whole "." segment goes: "a.\b" names a directory "a.".
        if (path[i] == '.' && is_path_separator(path[i + 1]) && (i == 0 || is_path_separator(path[i - 1]))) {
            // i stays put, so a run such as "././a" goes in full; a final "." with no separator
            // behind it remains.
            std::memmove(path + i, path + i + 2, std::strlen(path + i + 2) + 1);
            continue;
        }
        ++i;
    }
    return 0;
}

int has_wildcards(const char* text) { return std::strpbrk(text, "*?") ? 1 : 0; }

int wildcard_match(const char* pattern, const char* name) {
    auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    const char* star_pattern = nullptr;  // just after the most recent "*"
    const char* star_name = nullptr;
    for (;;) {
        if (lower(*pattern) == lower(*name)) {
            if (*name == '\0') return 1;
            ++pattern;
            ++name;
        } else if (*pattern == '?' && *name != '\0') {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            star_pattern = ++pattern;
            star_name = name;
        } else if (star_pattern && *star_name != '\0') {
            // The latest star swallows one more character and matching restarts behind it: "*ab"
            // on "aab" fails at the second a, then succeeds from there. Earlier stars need no
            // retry, as the latest can absorb whatever they would.
            name = ++star_name;
            pattern = star_pattern;
        } else {
            return 0;
        }
    }
}

int split_command_line(char** words, size_t max_words, char* line) {
    enum {
        BETWEEN,
        WORD,
        QUOTED
    } state = BETWEEN;
    size_t count = 0;
    char* p = line;
    // Shifts the tail left over one character; words already stored start at or before it and stay
    // valid.
    auto remove_here = [](char* at) { std::memmove(at, at + 1, std::strlen(at + 1) + 1); };
    if (max_words == 0) return 0;
    for (;;) {
        char c = *p;
        if (c == '\0') break;
        if (c == '\\' && p[1] == '"') {
            // An escaped quote is a literal quote in every state.
            remove_here(p);
            if (state == BETWEEN) {
                // One slot is held back for the closing empty entry.
                if (count + 1 >= max_words) break;
                words[count++] = p;
                state = WORD;
            }
            ++p;
            continue;
        }
        if (state == BETWEEN) {
            if (c == ' ' || c == '\t') {
                ++p;
            } else if (c == '"') {
                if (count + 1 >= max_words) break;
                words[count++] = p + 1;
                state = QUOTED;
                ++p;
            } else {
                if (count + 1 >= max_words) break;
                words[count++] = p;
                state = WORD;
                ++p;
            }
        } else if (state == WORD) {
            if (c == ' ' || c == '\t') {
                *p++ = '\0';
                state = BETWEEN;
            } else if (c == '"') {
                remove_here(p);
                state = QUOTED;
            } else {
                ++p;
            }
        } else {
            if (c == '"') {
                remove_here(p);
                // The word goes on after the closing quote: "a b"c is the single word a bc.
                state = WORD;
            } else {
                ++p;
            }
        }
    }
    // Seeking the real end matters when the table filled up early: p then stands at unread text.
    words[count] = p + std::strlen(p);  // the empty entry that ends the table
    return static_cast<int>(count);
}
