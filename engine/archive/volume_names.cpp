// Volume file names: 1.tar, 2.tar ... on a bare drive; otherwise the name cut
// to six characters plus a two-digit volume number.
#include "archive/volume_names.h"

#include <cstring>
#include <string>
#include <vector>

#include "archive/tar_file.h"
#include "core/engine_state.h"
#include "core/output.h"
#include "core/questions.h"
#include "osdep/file_io.h"
#include "osdep/paths.h"

int32_t current_volume = 1;
int32_t first_volume_flag = 1;

namespace {
constexpr size_t VOLUME_STEM = 6;

bool file_exists(const char* path) {
    FILE* f = qx_fopen(path, "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

void set_text(char* dst, size_t cap, const std::string& s) { std::snprintf(dst, cap, "%s", s.c_str()); }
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
    const size_t len = std::strlen(base);
    if (len > 0 && base[len - 1] == ':') {
        char name[32];
        std::snprintf(name, sizeof name, "%d.tar", static_cast<int>(current_volume));
        char joined[PATH_BUF];
        std::snprintf(joined, sizeof joined, "%s", base);
        join_path(joined, name, sizeof joined);
        set_text(dst, cap, joined);
    } else if (current_volume == 1) {
        set_text(dst, cap, base);
    } else {
        std::string b = base;
        std::vector<char> dir(b.size() + 2, '\0'), file(b.size() + 2, '\0');
        dirsplit(base, dir.data(), file.data());
        char name[PATH_BUF];
        std::snprintf(name, sizeof name, "%s", file.data());
        volume_file_name(name, current_volume, sizeof name);
        char joined[PATH_BUF];
        std::snprintf(joined, sizeof joined, "%s", dir.data());
        if (joined[0] == '\0')
            std::snprintf(joined, sizeof joined, "%s", name);
        else
            join_path(joined, name, sizeof joined);
        set_text(dst, cap, joined);
    }
    ++current_volume;
    if (first_volume_flag || file_exists(dst)) {
        first_volume_flag = 0;
        return 0;
    }
    const bool writing = (flags & OPEN_KIND_MASK) == OPEN_CREATE;
    std::string question = std::string("Insert disk ") + (writing ? "for" : "with") + " " + dst;
    if (!no_bell) eng_printf("\a");
    first_volume_flag = 0;
    return ask_cancel(question.c_str());
}
