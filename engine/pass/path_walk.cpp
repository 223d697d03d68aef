// The recursive directory walk. Each listing saves the layer's current
// search record before it starts and puts it back when it ends, so the
// record of the entry that led into a directory survives the recursion.
#include "pass/path_walk.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "archive/tar_member.h"
#include "core/output.h"
#include "osdep/dir_search.h"
#include "osdep/file_attrs.h"
#include "osdep/file_identity.h"
#include "osdep/file_names.h"
#include "osdep/paths.h"
#include "osdep/platform.h"

namespace {

// A name typed without wildcards means that file and no other, by the
// platform's rule for names; patterns keep the engine's case-blind match.
bool name_matches(const std::string& pattern, const char* name) {
    if (!has_wildcards(pattern.c_str())) return same_file_name(pattern, name);
    return wildcard_match(pattern.c_str(), name) != 0;
}

// The path join of the path layer, on texts of any length.
std::string join(const std::string& dir, const char* name) {
    size_t cap = dir.size() + std::strlen(name) + 2;
    std::vector<char> buf(cap);
    std::memcpy(buf.data(), dir.c_str(), dir.size() + 1);
    join_path(buf.data(), name, cap);
    return buf.data();
}

void split(const std::string& path, std::string* dir, std::string* name) {
    // dirsplit may join "." or ".." back onto the directory: room for that.
    std::vector<char> d(path.size() + 3, '\0'), n(path.size() + 3, '\0');
    dirsplit(path.c_str(), d.data(), n.data());
    if (dir) *dir = d.data();
    if (name) *name = n.data();
}

struct Walk {
    walk_routine routine;
    void* data;
    int count;  // entries reported
    // The directories being walked, outermost first: a link that leads
    // back into one of them would walk in circles.
    std::vector<FileIdentity> open_dirs;
};

int list_search(Walk& w, const std::string& search, const std::string& pattern, int32_t depth);

// Reports one directory found in a listing (or named by the search text) and walks
// into it. 0 stops everything.
int visit_directory(Walk& w, const std::string& full, const std::string& pattern, int32_t depth) {
    FileIdentity id;
    const bool known = path_identity(full.c_str(), &id) == 0;
    if (known)
        for (const FileIdentity& open : w.open_dirs)
            if (same_file(open, id)) {
                eng_printf("qxeng: %s: a link back into a directory above it, not followed.\n", full.c_str());
                return 1;
            }
    struct Open {
        Walk& w;
        bool pushed;
        ~Open() {
            if (pushed) w.open_dirs.pop_back();
        }
    } open{w, known};
    if (known) w.open_dirs.push_back(id);
    dta entry = *current_dta();
    entry.name[0] = '\0';  // a directory travels as its own path with an empty name
    entry.handle = nullptr;
    entry.visit = 0;
    ++w.count;
    int answer = w.routine(w.data, full.c_str(), &entry);
    if (answer == WALK_STOP) return 0;
    if (answer == WALK_NO_DESCEND) return 1;
    if (depth != 0) {
        int32_t inner = depth;
        std::string inner_pattern = pattern;
        if (depth == DEPTH_BELOW_MATCH) {
            inner = DEPTH_UNLIMITED;  // the directory matched: all of it is taken
            inner_pattern = "*";
        } else if (depth > 0) {
            inner = depth - 1;
        }
        if (list_search(w, join(full, "*.*"), inner_pattern, inner) == 0) return 0;
    }
    entry.visit = 1;
    return w.routine(w.data, full.c_str(), &entry) == WALK_STOP ? 0 : 1;
}

int visit(Walk& w, const std::string& search, const std::string& search_dir, bool names_entry,
          const std::string& pattern, int32_t depth) {
    dta* found = current_dta();
    if (!(found->attr & FA_DIREC)) {
        // A search naming one entry is only ever used for directories, and
        // finds a link to one where links are kept as links: that link is
        // what was named.
        const bool named_link = names_entry && (found->ffblk.mode & STMODE_TYPE_MASK) == STMODE_LINK;
        if (!named_link && (names_entry || pattern.empty() || !name_matches(pattern, found->name))) return 1;
        found->visit = 0;
        ++w.count;
        return w.routine(w.data, search_dir.c_str(), found) == WALK_STOP ? 0 : 1;
    }
    if (names_entry) return visit_directory(w, search, pattern, depth);
    // "." and ".." are never entered from a listing. Other names that begin
    // with a dot (.git, .config) are directories like any other: passing
    // them over would leave users' files out of their archives unseen.
    if (std::strcmp(found->name, ".") == 0 || std::strcmp(found->name, "..") == 0) return 1;
    if (!pattern.empty() && !name_matches(pattern, found->name)) return 1;
    return visit_directory(w, join(search_dir, found->name), pattern, depth);
}

// Runs one search (a directory and a name pattern) and visits every entry
// found. 0 when a visit stopped the walk.
int list_search(Walk& w, const std::string& search, const std::string& pattern, int32_t depth) {
    std::string search_dir, search_name;
    split(search, &search_dir, &search_name);
    bool names_entry = !has_wildcards(search_name.c_str());
    // The search is closed and the outer one restored however the visits
    // end, also when the run is ended from inside one.
    struct SearchScope {
        dta saved = save_search();
        ~SearchScope() {
            find_close();
            restore_search(saved);
        }
    } scope;
    char name[PATH_BUF];
    int more = find_first(search.c_str(), name, nullptr);
    while (more) {
        if (visit(w, search, search_dir, names_entry, pattern, depth) == 0) return 0;
        more = find_next(name, nullptr);
    }
    return 1;
}

}  // namespace

bool found_name_holds_backslash(const dta* found) {
    // Where "\" is the platform's own separator no name can hold one.
    return PATH_SEP != '\\' && std::strchr(found->ffblk.name, '\\') != nullptr;
}

void report_backslash_name(const char* prefix, const dta* found, const char* outcome) {
    // Joined by hand: the path layer's join reads a "\" that begins the
    // name as its separator.
    std::string path = prefix;
    if (found->name[0]) {
        if (!path.empty() && !is_path_separator(static_cast<unsigned char>(path.back()))) path += PATH_SEP;
        path += found->name;
    }
    eng_printf("qxeng: %s: a \"\\\" in its name would be read as a path separator, %s.\n", path.c_str(),
               outcome);
}

int path_walk(const char* path, int32_t depth, walk_routine routine, void* data) {
    Walk w{routine, data, 0, {}};
    std::string text = path ? path : "";
    if (text.empty()) {
        errno = ENOENT;
        return 0;
    }
    std::string search;
    std::string pattern;
    if (is_dir_path(text.c_str())) {
        pattern = "*";
        search = text;
        bool existing = stat_is_dir(text.c_str()) != 0;
        // "." and ".." are walked through their contents, not reported.
        if (!existing || text == "." || text == "..") search = join(search, "*.*");
        if (is_path_separator(static_cast<unsigned char>(search.back()))) search = join(search, "*.*");
        if (existing) ++w.count;
    } else {
        std::string dir, name;
        split(text, &dir, &name);
        if (name.empty()) {
            errno = ENOENT;
            return 0;
        }
        search = join(dir, "*.*");
        pattern = name;
        depth = DEPTH_BELOW_MATCH;
    }
    list_search(w, search, pattern, depth);
    if (w.count != 0) return 1;
    errno = ENOENT;
    return 0;
}
