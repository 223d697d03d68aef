// Volume file names: 1.tar, 2.tar ... on a bare drive; otherwise the name
// (cut to six characters where the platform's volume names are short) plus
// a two-digit volume number.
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
#include "osdep/platform.h"

namespace {
constexpr size_t VOLUME_STEM = 6;

bool file_exists(const char* path) {
    FILE* f = qx_fopen(path, "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

void set_text(char* dst, size_t cap, const std::string& s) { std::snprintf(dst, cap, "%s", s.c_str()); }

// A file name split where a volume number goes: the part before the last
// "." that is not the first character, cut to six characters for short
// volume names, and the rest from that "." on (empty without an extension).
struct VolumeNameParts {
    std::string stem, ext;
};

VolumeNameParts split_volume_name(const std::string& text, bool short_stem = SHORT_VOLUME_NAMES) {
    VolumeNameParts parts{text, ""};
    const size_t dot = text.rfind('.');
    if (text.size() > 1 && dot != std::string::npos && dot != 0) {
        parts.stem = text.substr(0, dot);
        parts.ext = text.substr(dot);
    }
    if (short_stem && parts.stem.size() > VOLUME_STEM) parts.stem.resize(VOLUME_STEM);
    return parts;
}

std::string volume_name_text(const char* name, int32_t number, bool short_stem) {
    const VolumeNameParts parts = split_volume_name(name, short_stem);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(number));
    return parts.stem + digits + parts.ext;
}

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

}  // namespace

void volume_file_name(char* name, int32_t number, size_t cap) {
    set_text(name, cap, volume_name_text(name, number, SHORT_VOLUME_NAMES));
}

bool volume_path(const char* base, int32_t number, std::string* out) {
    return volume_path_spelled(base, number, SHORT_VOLUME_NAMES, out);
}

bool volume_path_spelled(const char* base, int32_t number, bool short_stem, std::string* out) {
    const size_t len = std::strlen(base);
    if (len > 0 && base[len - 1] == ':') {
        char name[32];
        std::snprintf(name, sizeof name, "%d.tar", static_cast<int>(number));
        return joined_path(base, name, out);
    }
    if (number == 1) {
        *out = base;
        return true;
    }
    std::vector<char> dir(len + 2, '\0'), file(len + 2, '\0');
    dirsplit(base, dir.data(), file.data());
    return joined_path(dir.data(), volume_name_text(file.data(), number, short_stem).c_str(), out);
}

int32_t volume_number_of(const char* base, const char* name) {
    // A volume's name is the base's, cut, with the number put before the
    // extension: what stands between the two is the number.
    const size_t len = std::strlen(base);
    VolumeNameParts parts;
    if (len > 0 && base[len - 1] == ':') {
        parts.ext = ".tar";
    } else {
        std::vector<char> file(len + 2, '\0');
        dirsplit(base, nullptr, file.data());
        parts = split_volume_name(file.data());
    }
    const std::string text = name;
    if (text.size() <= parts.stem.size() + parts.ext.size() ||
        text.compare(0, parts.stem.size(), parts.stem) != 0 ||
        text.compare(text.size() - parts.ext.size(), parts.ext.size(), parts.ext) != 0)
        return 0;
    const std::string digits =
        text.substr(parts.stem.size(), text.size() - parts.stem.size() - parts.ext.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    const int32_t number = static_cast<int32_t>(std::stol(digits));
    std::string path;
    if (number < 2 || !volume_path(base, number, &path)) return 0;
    // Only the spelling the volumes get: "02", not "2" or "002".
    std::vector<char> file(path.size() + 2, '\0');
    dirsplit(path.c_str(), nullptr, file.data());
    return text == file.data() ? number : 0;
}

int next_volume_name(char* dst, const char* base, int32_t flags, size_t cap) {
    std::string path;
    if (!volume_path(base, current_volume, &path) || path.size() >= cap) {
        // A cut name would open some other file as this volume.
        errno = ENAMETOOLONG;
        engine_state->error = ERR_ERRNO;
        report_error(base);
        return 1;
    }
    const bool writing = (flags & OPEN_KIND_MASK) == OPEN_CREATE;
    std::string other;
    if (!writing && current_volume > 1 && !file_exists(path.c_str()) &&
        volume_path_spelled(base, current_volume, !SHORT_VOLUME_NAMES, &other) && other.size() < cap &&
        file_exists(other.c_str()))
        path = other;  // a set made where volume names are spelled the other way
    set_text(dst, cap, path);
    ++current_volume;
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
