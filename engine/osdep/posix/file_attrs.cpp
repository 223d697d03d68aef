/*
 * Describes files by name or by descriptor, and maps the owner's write bit to and from the
 * read-only attribute. The functions that fill a FileStatus return 0 or an errno value and share
 * fill_status, so that a name and a descriptor are described alike. The others answer with a bit
 * set or with 1 and 0.
 */
#include "osdep/file_attrs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "osdep/file_identity.h"
#include "osdep/paths.h"

namespace {
// A separator at the very end starts no name: "a/.b/" gives ".b/", with its slash kept.
const char* base_name(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (is_path_separator(*p) && p[1] != '\0') name = p + 1;
    return name;
}
}  // namespace

namespace {
void fill_status(const struct stat& s, FileStatus* st) {
    st->size = static_cast<int64_t>(s.st_size);
    st->is_dir = S_ISDIR(s.st_mode) ? 1 : 0;
    st->is_regular = S_ISREG(s.st_mode) ? 1 : 0;
    st->atime = static_cast<int64_t>(s.st_atime);
    st->mtime = static_cast<int64_t>(s.st_mtime);
    st->ctime = static_cast<int64_t>(s.st_ctime);
}

// The status through look (stat, or lstat for the link itself).
int status_by(int (*look)(const char*, struct stat*), const char* path, FileStatus* st) {
    std::memset(st, 0, sizeof *st);
    struct stat s;
    // A failure must not come back as 0, which means success here.
    if (look(path, &s) != 0) return errno ? errno : ENOENT;
    fill_status(s, st);
    return 0;
}
}  // namespace

int file_status(const char* path, FileStatus* st) { return status_by(::stat, path, st); }

int link_status(const char* path, FileStatus* st) { return status_by(::lstat, path, st); }

int descriptor_status(int fd, FileStatus* st) {
    std::memset(st, 0, sizeof *st);
    struct stat s;
    if (::fstat(fd, &s) != 0) return errno ? errno : EBADF;
    fill_status(s, st);
    return 0;
}

int descriptor_is_regular(int fd) {
    FileStatus st;
    return descriptor_status(fd, &st) == 0 && st.is_regular ? 1 : 0;
}

// By lstat, so a link whose target is gone still counts as existing.
int path_exists(const char* path) {
    struct stat s;
    return ::lstat(path, &s) == 0 ? 1 : 0;
}

uint32_t get_file_attributes(const char* path) {
    struct stat s;
    if (::stat(path, &s) != 0) return INVALID_ATTRIBUTES;
    uint32_t attributes = 0;
    if (S_ISDIR(s.st_mode)) attributes |= FA_DIREC;
    if (S_ISREG(s.st_mode)) attributes |= FA_ARCH;
    if (!(s.st_mode & S_IWUSR)) attributes |= FA_RDONLY;
    if (base_name(path)[0] == '.' && std::strcmp(base_name(path), ".") != 0 &&
        std::strcmp(base_name(path), "..") != 0)
        attributes |= FA_HIDDEN;
    return attributes;
}

int set_file_attributes(const char* path, uint32_t attributes) {
    struct stat s;
    if (::stat(path, &s) != 0) return 0;
    // Mode 0644 with FA_RDONLY becomes 0444. Without it, 0444 becomes 0644: only the owner's write
    // bit is given back.
    mode_t mode = s.st_mode & 07777;
    if (attributes & FA_RDONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    // Nothing to change is a success even where chmod would be refused, as on another user's file.
    if (mode == (s.st_mode & 07777)) return 1;
    return ::chmod(path, mode) == 0 ? 1 : 0;
}
