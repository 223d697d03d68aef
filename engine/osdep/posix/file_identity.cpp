/*
 * Tells whether names and descriptors mean the same file, by device and inode, and moves finished
 * files to their final names. A move also takes the old name out of the temp registry, but only
 * once it has succeeded, so a failed one leaves the registration alone.
 */
#include "osdep/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "osdep/temp_registry.h"

namespace {
// s is taken by reference and read only when r is 0, since a failed call leaves it unfilled.
int fill(int r, const struct stat& s, FileIdentity* id) {
    *id = FileIdentity{};
    if (r != 0) return errno ? errno : ENOENT;
    id->device = static_cast<uint64_t>(s.st_dev);
    id->inode = static_cast<uint64_t>(s.st_ino);
    id->valid = true;
    return 0;
}
}  // namespace

int path_identity(const char* path, FileIdentity* id) {
    struct stat s;
    return fill(::stat(path, &s), s, id);
}

int link_identity(const char* path, FileIdentity* id) {
    struct stat s;
    return fill(::lstat(path, &s), s, id);
}

int fd_identity(int fd, FileIdentity* id, int64_t* size) {
    struct stat s;
    const int r = fill(::fstat(fd, &s), s, id);
    // A size of -1 marks the failure, since 0 is the size of an empty file.
    if (size) *size = r == 0 ? static_cast<int64_t>(s.st_size) : -1;
    return r;
}

int is_symbolic_link(const char* path) {
    struct stat s;
    return ::lstat(path, &s) == 0 && S_ISLNK(s.st_mode) ? 1 : 0;
}

Presence path_presence(const char* path) {
    struct stat s;
    if (::lstat(path, &s) != 0) return Presence::None;
    return S_ISLNK(s.st_mode) ? Presence::Link : Presence::Entry;
}

int replace_file(const char* from, const char* to) {
    if (std::rename(from, to) != 0) return errno ? errno : EIO;
    temp_unregister(from);
    return 0;
}

int place_new_file(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        temp_unregister(from);
        return 0;
    }
    // These two mean that the kernel or file system cannot do such a rename, so the next way is
    // tried. Other errors are final, among them EEXIST for a taken name.
    if (errno != EINVAL && errno != ENOSYS) return errno ? errno : EIO;
#endif
    // Where a rename cannot refuse a taken name, a second link can.
    if (::link(from, to) == 0) {
        ::unlink(from);
        temp_unregister(from);
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    // A file system without links: the name is looked at just before.
    struct stat s;
    // lstat, so that a dangling link also counts as a taken name.
    if (::lstat(to, &s) == 0) return EEXIST;
    return replace_file(from, to);
}

void keep_permissions(const char* from, const char* to) {
    struct stat s;
    if (::lstat(from, &s) != 0 || !S_ISREG(s.st_mode)) return;
    ::chmod(to, s.st_mode & 07777);
}
