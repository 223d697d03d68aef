// The directory search over opendir/readdir: the last component of a search path
// is a pattern matched with wildcard_match, and each match is described
// from its status.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "osdep/file_attrs.h"
#include "osdep/paths.h"
#include "osdep/platform_search.h"

struct PlatformSearch {
    DIR* dir = nullptr;
    std::string directory;  // with a trailing separator, or empty for "."
    std::string pattern;
};

bool search_keeps_links = false;
bool search_follows_all_links = false;

namespace {
// A link is described by what it points to. In a listing, links to
// directories are left out unless all links are followed (the walk then
// keeps out of circles): following them could walk in circles. An entry
// named on its own is followed, since the user asked for it.
bool describe(const std::string& path, const char* name, ffblk* ff, bool listing) {
    struct stat s;
    if (::lstat(path.c_str(), &s) != 0) return false;
    if (S_ISLNK(s.st_mode) && !search_keeps_links) {
        struct stat target;
        if (::stat(path.c_str(), &target) != 0) {
            if (!search_follows_all_links) return false;
        } else if (listing && S_ISDIR(target.st_mode) && !search_follows_all_links) {
            return false;
        } else {
            s = target;
        }
    }
    std::memset(ff, 0, sizeof *ff);
    uint32_t attributes = 0;
    if (S_ISDIR(s.st_mode)) attributes |= FA_DIREC;
    if (S_ISREG(s.st_mode)) attributes |= FA_ARCH;
    if (!(s.st_mode & S_IWUSR)) attributes |= FA_RDONLY;
    if (name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
        attributes |= FA_HIDDEN;
    ff->attributes = attributes;
    ff->creation_time = static_cast<int64_t>(s.st_ctime);
    ff->access_time = static_cast<int64_t>(s.st_atime);
    ff->time_write = static_cast<int64_t>(s.st_mtime);
    ff->size = static_cast<uint32_t>(static_cast<uint64_t>(s.st_size) & 0xFFFFFFFFu);
    std::strncpy(ff->name, name, sizeof ff->name - 1);
    ff->mode = static_cast<uint32_t>(s.st_mode);
    ff->nlink = static_cast<uint32_t>(s.st_nlink);
    ff->device = static_cast<uint64_t>(s.st_dev);
    ff->inode = static_cast<uint64_t>(s.st_ino);
    ff->uid = static_cast<int64_t>(s.st_uid);
    ff->gid = static_cast<int64_t>(s.st_gid);
    return true;
}

bool next_match(PlatformSearch* h, ffblk* ff) {
    while (struct dirent* e = ::readdir(h->dir)) {
        if (std::strlen(e->d_name) >= sizeof ff->name) continue;
        if (!wildcard_match(h->pattern.c_str(), e->d_name)) continue;
        if (describe(h->directory + e->d_name, e->d_name, ff, true)) return true;
    }
    return false;
}
}  // namespace

int platform_find_first(const char* search, ffblk* ff, PlatformSearch** handle) {
    *handle = nullptr;
    std::string text(search);
    size_t cut = text.size();
    while (cut > 0 && !is_path_separator(text[cut - 1])) --cut;
    std::string name = text.substr(cut);
    std::string directory = text.substr(0, cut);
    if (name.empty()) return 0;
    if (!has_wildcards(name.c_str())) {
        // One named entry: its status says all, no listing needed.
        if (name.size() >= sizeof ff->name || !describe(text, name.c_str(), ff, false)) return 0;
        *handle = new PlatformSearch;
        return 1;
    }
    // "*.*" is the DOS spelling of every name, with or without a dot.
    if (name == "*.*") name = "*";
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return 0;
    auto* h = new PlatformSearch;
    h->dir = dir;
    h->directory = directory;
    h->pattern = name;
    if (!next_match(h, ff)) {
        platform_find_close(h);
        return 0;
    }
    *handle = h;
    return 1;
}

int platform_find_next(PlatformSearch* handle, ffblk* ff) {
    if (!handle || !handle->dir) return 0;
    return next_match(handle, ff) ? 1 : 0;
}

void platform_find_close(PlatformSearch* handle) {
    if (!handle) return;
    if (handle->dir) ::closedir(handle->dir);
    delete handle;
}
