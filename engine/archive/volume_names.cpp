// Volume file names: 1.tar, 2.tar ... on a bare drive; otherwise the name cut
// to six characters plus a two-digit volume number.
#include "archive/volume_names.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "archive/tar_file.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "core/questions.h"
#include "osdep/file_io.h"
#include "osdep/paths.h"

int32_t current_volume = 1;
int32_t first_volume_flag = 1;
int32_t volumes_side_by_side = 0;

namespace {
constexpr size_t VOLUME_STEM = 6;

bool file_exists(const char* path) {
    FILE* f = qx_fopen(path, "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

void set_text(char* dst, size_t cap, const std::string& s) { std::snprintf(dst, cap, "%s", s.c_str()); }

// dir joined with name, or false when the result would not fit a path.
bool joined_path(const char* dir, const char* name, std::string* out) {
    char joined[PATH_BUF];
    if (std::strlen(dir) >= sizeof joined) return false;
    std::snprintf(joined, sizeof joined, "%s", dir);
    if (joined[0] == '\0') {
        if (std::strlen(name) >= sizeof joined) return false;
        std::snprintf(joined, sizeof joined, "%s", name);
    } else if (join_path(joined, name, sizeof joined) != 0) {
        return false;
    }
    *out = joined;
    return true;
}

// The file name of the current volume, or false when it does not fit.
bool volume_path(const char* base, std::string* out) {
    const size_t len = std::strlen(base);
    if (len > 0 && base[len - 1] == ':') {
        char name[32];
        std::snprintf(name, sizeof name, "%d.tar", static_cast<int>(current_volume));
        return joined_path(base, name, out);
    }
    if (current_volume == 1) {
        *out = base;
        return true;
    }
    std::vector<char> dir(len + 2, '\0'), file(len + 2, '\0');
    dirsplit(base, dir.data(), file.data());
    // Room for the longest volume number as well.
    std::vector<char> name(len + 16, '\0');
    std::snprintf(name.data(), name.size(), "%s", file.data());
    volume_file_name(name.data(), current_volume, name.size());
    return joined_path(dir.data(), name.data(), out);
}

}  // namespace

void volume_file_name(char* name, int32_t number, size_t cap) {
    std::string text = name;
    const size_t dot = text.rfind('.');
    std::string stem = text, ext;
    bool has_ext = false;
    if (text.size() > 1 && dot != std::string::npos && dot != 0) {
        stem = text.substr(0, dot);
        ext = text.substr(dot + 1);
        has_ext = true;
    }
    if (stem.size() > VOLUME_STEM) stem.resize(VOLUME_STEM);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(number));
    std::string result = stem + digits;
    if (has_ext) result += "." + ext;
    set_text(name, cap, result);
}

int next_volume_name(char* dst, const char* base, int32_t flags, size_t cap) {
    std::string path;
    if (!volume_path(base, &path) || path.size() >= cap) {
        // A cut name would open some other file as this volume.
        errno = ENAMETOOLONG;
        engine_state->error = ERR_ERRNO;
        report_error(base);
        return 1;
    }
    set_text(dst, cap, path);
    ++current_volume;
    const bool writing = (flags & OPEN_KIND_MASK) == OPEN_CREATE;
    if (first_volume_flag || (writing && volumes_side_by_side) || file_exists(dst)) {
        first_volume_flag = 0;
        return 0;
    }
    std::string question = std::string("Insert disk ") + (writing ? "for" : "with") + " " + dst;
    if (!no_bell) eng_printf("\a");
    first_volume_flag = 0;
    if (!ask_cancel(question.c_str())) return 0;
    // The set is not complete without this volume: the pass must not end
    // as if it had read or written all of it.
    engine_state->error = ERR_OPEN;
    return 1;
}
