// Expansion of command templates for one file.
#include "commands/command_template.h"

#include <cstring>

#include "osdep/paths.h"

namespace {

// Buffers for the path routines: as large as the path and never below the
// engine's path size, since they work in place.
std::vector<char> path_buffer(const char* text) {
    std::vector<char> buf(std::strlen(text) + PATH_BUF, '\0');
    std::strcpy(buf.data(), text);
    return buf;
}

std::string without_dot_segments(const std::string& text) {
    std::vector<char> buf = path_buffer(text.c_str());
    remove_dot_segments(buf.data());
    return buf.data();
}

// One pass of substitution over text. first_substituted reports whether the
// result's first character came from a path part.
std::string substitute(const char* text, const PathParts& parts, bool* substituted, bool* first_substituted) {
    std::string out;
    bool any = false;
    bool first = false;
    for (const char* s = text; *s; ++s) {
        if (*s != '$') {
            out += *s;
            continue;
        }
        const char code = s[1];
        if (code == '\0') break;  // a "$" at the very end is dropped
        ++s;
        const std::string* value = nullptr;
        switch (code) {
            case '$': out += '$'; break;
            case 'd': value = &parts.d; break;
            case 'n': value = &parts.n; break;
            case 'p': value = &parts.p; break;
            case 'r': value = &parts.r; break;
            default: break;  // "$x": both characters are dropped
        }
        if (value) {
            if (out.empty() && !value->empty()) first = true;
            out += *value;
            any = true;
        }
    }
    if (substituted) *substituted = any;
    if (first_substituted) *first_substituted = first;
    return out;
}

// A word that begins with a path must not read as an option: "-x" becomes
// ".\-x", and where "/" marks options too (Windows) a leading "/" becomes
// the other separator, which names the same place.
std::string not_an_option(std::string word) {
    if (!word.empty() && word[0] == '-') return std::string(".") + PATH_SEP + word;
    if (!word.empty() && word[0] == '/' && PATH_SEP == '\\') word[0] = '\\';
    return word;
}

}  // namespace

PathParts path_parts(const char* path) {
    PathParts parts;
    std::vector<char> dir(std::strlen(path) + PATH_BUF, '\0');
    std::vector<char> name(std::strlen(path) + PATH_BUF, '\0');
    dirsplit(path, dir.data(), name.data());
    parts.d = dir.data();
    parts.n = name.data();

    // The path relative to the root of its drive: the drive and then one
    // leading separator go, the name is joined back on.
    const char* rest = dir.data();
    if (HAS_DRIVES && rest[0] && rest[1] == ':') rest += 2;
    if (is_path_separator(*rest)) ++rest;
    std::vector<char> relative = path_buffer(rest);
    if (join_path(relative.data(), name.data(), relative.size()) != 0) relative[0] = '\0';
    parts.r = without_dot_segments(relative.data());
    parts.p = without_dot_segments(path);
    return parts;
}

std::string expand_template(const char* template_text, const char* path, bool* substituted) {
    return substitute(template_text, path_parts(path), substituted, nullptr);
}

int expand_command(char* buffer, const char* path, size_t cap) {
    bool substituted = false;
    std::string line = expand_template(buffer, path, &substituted);
    if (line.size() + 1 > cap) return -1;
    std::memcpy(buffer, line.c_str(), line.size() + 1);
    return substituted ? 1 : 0;
}

std::vector<std::string> split_words(const char* line) {
    std::vector<char> buf(line, line + std::strlen(line) + 1);
    std::vector<char*> table(buf.size() / 2 + 2, nullptr);
    int count = split_command_line(table.data(), table.size(), buf.data());
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i) words.emplace_back(table[static_cast<size_t>(i)]);
    return words;
}

std::vector<std::string> expand_command_words(const char* template_text, const char* path) {
    const PathParts parts = path_parts(path);
    std::vector<std::string> words;
    bool any = false;
    for (const std::string& word : split_words(template_text)) {
        bool substituted = false;
        bool first_substituted = false;
        std::string expanded = substitute(word.c_str(), parts, &substituted, &first_substituted);
        if (first_substituted) expanded = not_an_option(expanded);
        any = any || substituted;
        words.push_back(std::move(expanded));
    }
    if (!any) {
        words.push_back(not_an_option(path));
    }
    return words;
}

std::string command_line_text(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) {
        if (!line.empty()) line += ' ';
        if (w.empty() || w.find_first_of(" \t\"") != std::string::npos) {
            line += '"';
            for (char c : w) {
                if (c == '"') line += '\\';
                line += c;
            }
            line += '"';
        } else {
            line += w;
        }
    }
    return line;
}
