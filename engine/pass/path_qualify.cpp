#include "pass/path_qualify.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/output.h"
#include "osdep/current_dir.h"
#include "osdep/file_names.h"
#include "osdep/fs_ops.h"
#include "osdep/paths.h"
#include "osdep/reserved_names.h"

namespace {
// Room for intermediate paths: the results still have to fit PATH_BUF.
constexpr size_t WORK_BUF = 4096;

bool starts_with_drive(const std::string& p) {
    return HAS_DRIVES && p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

int put(char* dest, const std::string& text, size_t cap = PATH_BUF) {
    if (text.size() + 1 > cap) return -1;
    std::memcpy(dest, text.c_str(), text.size() + 1);
    return 0;
}

// dir joined with name by the engine's join rule; empty on overflow.
std::string joined(const std::string& dir, const std::string& name) {
    if (name.empty()) return dir;
    std::vector<char> buf(WORK_BUF);
    if (dir.size() + 1 > buf.size()) return std::string();
    std::memcpy(buf.data(), dir.c_str(), dir.size() + 1);
    if (join_path(buf.data(), name.c_str(), buf.size()) != 0) return std::string();
    return std::string(buf.data());
}

void split(const std::string& path, std::string* dir, std::string* name) {
    std::vector<char> d(path.size() + 2, '\0'), n(path.size() + 2, '\0');
    dirsplit(path.c_str(), d.data(), n.data());
    if (dir) *dir = d.data();
    if (name) *name = n.data();
}

// The qualified current directory, of the path's drive when it names one.
bool current_for(const std::string& drive_prefix, char* out) {
    if (drive_prefix.empty()) return current_directory(out) == 0;
    return enter_and_qualify(drive_prefix.c_str(), out) == 0;
}

// Drops "X:" and a separator right after it, as stored names carry them.
const char* skip_drive(const char* name) {
    if (name[0] != '\0' && name[1] == ':') {
        if (is_path_separator(name[2])) {
            name += 3;
            if (name[0] != '\0' && name[1] == ':') name += 2;
        } else {
            name += 2;
        }
    }
    return name;
}

bool has_parent_component(const std::string& s) {
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || is_path_separator(s[i])) {
            if (i - start == 2 && s[start] == '.' && s[start + 1] == '.') return true;
            start = i + 1;
        }
    }
    return false;
}

// The system's separator, and a run of separators as one: an empty name
// between two ("a//b") names no directory, and Windows refuses to make or
// enter a directory spelled with a trailing separator.
void use_own_separator(std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (!is_path_separator(c)) {
            out += c;
        } else if (out.empty() || out.back() != PATH_SEP) {
            out += PATH_SEP;
        }
    }
    s.swap(out);
}

// Checks the part to append and appends it; reports what it refuses.
int append_checked(char* dest, size_t cap, const char* member, std::string part) {
    if (has_parent_component(part)) {
        eng_printf("Skipping %s: its name leads outside the destination directory.\n", member);
        return MAGIC_SKIP;
    }
    // A drive or stream colon left inside a Windows name would write elsewhere.
    if (HAS_DRIVES && part.find(':') != std::string::npos) {
        eng_printf("Skipping %s: its name is not a path under the destination directory.\n", member);
        return MAGIC_SKIP;
    }
    if (SYSTEM_RESERVES_DEVICE_NAMES) {
        // A device name would open the device (or stop the run at a
        // question), never write the member: refused by name, the run goes on.
        for (size_t start = 0; start <= part.size();) {
            size_t end = start;
            while (end < part.size() && !is_path_separator(part[end])) ++end;
            if (is_reserved_device_name(part.c_str() + start, end - start)) {
                eng_printf("Skipping %s: Windows reserves the name \"%s\".\n", member,
                           part.substr(start, end - start).c_str());
                return MAGIC_SKIP;
            }
            start = end + 1;
        }
    }
    use_own_separator(part);
    std::vector<char> buf(cap);
    std::strcpy(buf.data(), dest);
    if (join_path(buf.data(), part.c_str(), cap) != 0) {
        eng_printf("Skipping %s: the target path is too long.\n", member);
        return MAGIC_TOO_LONG;
    }
    std::strcpy(dest, buf.data());
    return MAGIC_OK;
}
}  // namespace

int get_qualify(PATHSPEC* record, char* dest, const char* path) {
    std::string copy(path);
    std::string drive_prefix;
    record->drive = current_drive();
    if (starts_with_drive(copy)) {
        record->drive = std::toupper(static_cast<unsigned char>(copy[0])) - 'A' + 1;
        drive_prefix = copy.substr(0, 2);
    }
    char cwd[PATH_BUF];
    if (!current_for(drive_prefix, cwd)) {
        dest[0] = '\0';  // too long for the engine's paths: no partial result
        return -1;
    }
    if (copy.size() == drive_prefix.size()) return put(dest, cwd);

    char entered[PATH_BUF];
    if (record->status.is_dir) {
        int r = enter_and_qualify(copy.c_str(), entered);
        if (r == 0) return put(dest, entered);
        if (r == QUALIFY_TOO_LONG) {
            dest[0] = '\0';
            return -1;
        }
        return 0;  // cannot be entered: dest stays as it was
    }
    std::string dir, name;
    split(copy, &dir, &name);
    std::string result;
    if (dir.empty() || dir == drive_prefix)
        result = joined(cwd, name);
    else if (int r = enter_and_qualify(dir.c_str(), entered); r == -1)
        return put(dest, cwd);  // the directory part cannot be entered
    else if (r == 0)
        result = joined(entered, name);
    // Left empty when the qualified directory was too long.
    if (result.empty() || put(dest, result) != 0) {
        dest[0] = '\0';  // too long for the engine's paths: no partial result
        return -1;
    }
    return 0;
}

PATHSPEC* test_path(PATHSPEC* record, const char* path) {
    std::memset(record, 0, sizeof *record);
    std::string p(path);
    if (starts_with_drive(p) && p.size() == 2) p += '.';
    int err = file_status(p.c_str(), &record->status);
    if (err == 0) {
        if (get_qualify(record, record->fullspec, p.c_str()) != 0) {
            // It exists, but its qualified name does not fit the record.
            record->error = ENAMETOOLONG;
            return record;
        }
        std::string dir;
        split(record->fullspec, &dir, nullptr);
        // The holder of an existing path is a directory: enter it as one.
        PATHSPEC holder = *record;
        holder.status.is_dir = 1;
        if (!dir.empty()) get_qualify(&holder, record->location, dir.c_str());
        return record;
    }
    record->error = err;
    // The directory part: cut at the last separator, keeping a root's.
    size_t cut = p.size();
    while (cut > 0 && !is_path_separator(p[cut - 1])) --cut;
    std::string dir;
    if (cut > 0) {
        size_t sep = cut - 1;
        bool root = sep == 0 || (starts_with_drive(p) && sep == 2);
        dir = p.substr(0, root ? sep + 1 : sep);
    } else if (starts_with_drive(p)) {
        dir = p.substr(0, 2);
    }
    get_qualify(record, record->location, dir.c_str());
    return record;
}

int qualify_directory(char* dest, const char* directory) {
    std::vector<char> copy(std::strlen(directory) + 1);
    std::strcpy(copy.data(), directory);
    strip_trailing_separator(copy.data());
    remove_dot_segments(copy.data());
    if (copy[0] == '\0') return 0;
    char entered[PATH_BUF];
    if (enter_and_qualify(copy.data(), entered) != 0) return -1;
    std::strcpy(dest, entered);
    return 0;
}

int magic_strcat_slash(char* dest, const char* name, int name_prefix, size_t cap) {
    if (name_prefix <= 0) {
        const char* rest = skip_drive(name);
        // An absolute name lands below the destination all the same.
        while (is_path_separator(*rest)) ++rest;
        return append_checked(dest, cap, name, rest);
    }
    std::string found(name);
    size_t i = std::min(static_cast<size_t>(name_prefix), found.size());
    while (i < found.size() && !is_path_separator(found[i])) ++i;
    if (i >= found.size()) {
        std::string base;
        split(found, nullptr, &base);
        return append_checked(dest, cap, name, base);
    }
    std::string head = found.substr(0, i);
    std::string rest = found.substr(i + 1);
    PATHSPEC hs, ds;
    test_path(&hs, head.c_str());
    const char* bare = skip_drive(head.c_str());
    int n = name_prefix - static_cast<int>(bare - head.c_str());
    std::string bare_head(bare);
    test_path(&ds, dest);

    std::string middle;
    if (hs.error == 0 && ds.error == 0 && same_file_name(hs.location, ds.fullspec)) {
        // The destination holds the argument already: its files land where
        // they are, and are refused as their own targets. Leaving the
        // argument's name out instead would pour a directory's files into
        // the one that holds it, over the files of the same names there.
        split(bare_head, nullptr, &middle);
    } else if ((n == 2 && bare_head == "..") || (n == 1 && bare_head == ".")) {
        // The argument is the current or parent directory: nothing of it is kept.
    } else {
        size_t loc = std::strlen(hs.location);
        if (hs.fullspec[0] != '\0' && std::strncmp(hs.fullspec, hs.location, loc) == 0) {
            middle = hs.fullspec + loc;
            if (!middle.empty() && is_path_separator(middle[0]) && !is_path_separator(head[0]))
                middle.erase(0, 1);
        } else {
            split(bare_head, nullptr, &middle);
        }
    }
    std::vector<char> work(cap);
    std::strcpy(work.data(), dest);
    if (!middle.empty()) {
        int r = append_checked(work.data(), cap, name, middle);
        if (r != MAGIC_OK) return r;
    }
    int r = append_checked(work.data(), cap, name, rest);
    if (r == MAGIC_OK) std::strcpy(dest, work.data());
    return r;
}

int build_dir(const char* directory, bool* made) {
    if (made) *made = false;
    if (stat_is_dir(directory)) return 0;
    int r = make_directory(directory);
    if (r == 0 && made) *made = true;
    const int reason = errno;
    // Made meanwhile by someone else is as good as made here.
    if (r != 0 && stat_is_dir(directory)) return 0;
    // Something by that name that is no directory stands in the way.
    errno = reason == EEXIST ? ENOTDIR : reason;
    return r;
}

int build_path_dirs(const char* path, size_t known_length, size_t* made_from) {
    if (made_from) *made_from = SIZE_MAX;
    // Once one directory is made, those inside it are made too.
    const auto note_made = [made_from](bool made, size_t length) {
        if (made && made_from && *made_from == SIZE_MAX) *made_from = length;
    };
    std::vector<char> dir(std::strlen(path) + 1);
    std::strcpy(dir.data(), path);
    path_only(dir.data());
    size_t len = std::strlen(dir.data());
    // A drive alone is never made.
    if (HAS_DRIVES && len == 2 && dir[1] == ':') return 0;
    // The directories made are the ones the split means, in the system's spelling.
    for (size_t j = 0; j < len; ++j)
        if (is_path_separator(dir[j])) dir[j] = PATH_SEP;
    for (size_t j = 0; j < len; ++j) {
        if (!is_path_separator(dir[j])) continue;
        if (HAS_DRIVES && j == 2 && dir[1] == ':') continue;  // the drive's root
        if (j == 0) continue;
        if (is_path_separator(dir[j - 1])) continue;  // an empty name: no directory of its own
        if (j <= known_length) continue;
        std::string prefix(dir.data(), j);
        bool made = false;
        if (build_dir(prefix.c_str(), &made) != 0) {
            eng_printf("Error constructing ==> %s: %s\n", prefix.c_str(), std::strerror(errno));
            return 1;
        }
        note_made(made, j);
    }
    // A trailing separator names the directory before it.
    while (len > 1 && is_path_separator(dir[len - 1]) && !(HAS_DRIVES && len == 3 && dir[1] == ':'))
        dir[--len] = '\0';
    bool made = false;
    if (len > known_length && build_dir(dir.data(), &made) != 0) {
        eng_printf("Error constructing ==> %s: %s\n", dir.data(), std::strerror(errno));
        return 1;
    }
    note_made(made, len);
    return 0;
}
