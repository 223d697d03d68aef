// From the paths a user gives to the walks of single paths: plain paths and
// patterns, list files ("@FILE", "@" for the standard input) and lists held
// in an environment variable ("@@NAME", pieces separated by ";").
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "osdep/file_io.h"
#include "osdep/platform.h"
#include "pass/path_walk.h"

namespace {

walk_release held_release = nullptr;
void* held_data = nullptr;

// Whether the walk may speak now; whatever was held back goes first. The
// walk's errno is what it reports: the held files' work must not change it.
bool may_report() {
    if (!held_release) return true;
    const int saved = errno;
    const bool go_on = held_release(held_data);
    errno = saved;
    return go_on;
}

// Reports the current errno with text through the engine's report.
void report_errno(const char* text) {
    if (!may_report()) return;
    int32_t saved = engine_state->error;
    engine_state->error = ERR_ERRNO;
    report_error(text);
    engine_state->error = saved;
}

// Reads one line of any length; false at the end of the stream. The line
// end (LF, or CR LF of a list written on another system) is dropped.
bool read_line(FILE* f, std::string* line) {
    line->clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        line->push_back(static_cast<char>(c));
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return any;
}

int walk_list_file(const char* list_name, int32_t* root_len, walk_routine routine, void* data) {
    bool from_stdin = *list_name == '\0';
    FILE* f = from_stdin ? stdin : qx_fopen(list_name, "r");
    if (!f) {
        // A list that cannot be read is a path argument that finds nothing:
        // said, and counted, rather than passed over in silence.
        report_errno(list_name);
        return 1;
    }
    int missed = 0;
    std::string line;
    while (read_line(f, &line)) {
        if (line.empty()) continue;
        if (root_len) *root_len = 0;
        if (!traverse_one_path(line.c_str(), routine, data)) ++missed;
    }
    if (!from_stdin) std::fclose(f);
    return missed;
}

int walk_variable(const char* variable, int32_t* root_len, walk_routine routine, void* data) {
    std::string name = variable;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char* value = std::getenv(name.c_str());
    if (!value) {
        if (!may_report()) return 1;
        eng_printf("qxeng: environment variable %s is not set.\n", name.c_str());
        return 1;
    }
    int missed = 0;
    std::string list = value;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string piece = list.substr(start, end - start);
        if (!piece.empty()) {
            if (root_len) *root_len = static_cast<int32_t>(piece.size() + 1);
            if (!traverse_one_path(piece.c_str(), routine, data)) ++missed;
        }
        start = end + 1;
    }
    return missed;
}

}  // namespace

void set_walk_release(walk_release release, void* data) {
    held_release = release;
    held_data = data;
}

int traverse_one_path(const char* path, walk_routine routine, void* data) {
    // Every path the engine keeps must fit its buffers.
    if (std::strlen(path) >= PATH_BUF) {
        errno = ENAMETOOLONG;
        report_errno(path);
        return 0;
    }
    int32_t depth = engine_state->max_depth;
    if (std::strcmp(path, ".") == 0) --depth;
    if (path_walk(path, depth, routine, data)) return 1;
    if (!may_report()) return 1;
    engine_state->error = ERR_ERRNO;
    report_error(path);
    engine_state->error = ERR_NONE;
    return 0;
}

int atPathTraverse(const char* path, int32_t* root_len, walk_routine routine, void* data) {
    if (path_walker && path_walker->enable) {
        path_walker->walk(path, routine, data);
        return 0;
    }
    if (path[0] == '@' && path[1] == '@') return walk_variable(path + 2, root_len, routine, data);
    if (path[0] == '@') return walk_list_file(path + 1, root_len, routine, data);
    return traverse_one_path(path, routine, data) ? 0 : 1;
}
