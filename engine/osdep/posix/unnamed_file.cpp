#include "osdep/unnamed_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "osdep/paths.h"

int create_unnamed_file(const char* path, int mode) {
#ifdef O_TMPFILE
    // Naming goes through /proc: without it such a file could never be named.
    static const bool proc_seen = ::access("/proc/self/fd", F_OK) == 0;
    if (!proc_seen) {
        errno = ENOSYS;
        return -1;
    }
    size_t dir_len = std::strlen(path);
    while (dir_len > 0 && !is_path_separator(path[dir_len - 1])) --dir_len;
    const std::string dir = dir_len ? std::string(path, dir_len) : std::string(".");
    int fd;
    while ((fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR, mode)) < 0 && errno == EINTR) {
    }
    return fd;
#else
    (void)path;
    (void)mode;
    errno = ENOSYS;
    return -1;
#endif
}

namespace {

// Whether the system names a file from its descriptor alone for us. Linux
// allows it to a file's opener from 6.10 on (before, only with a privilege);
// elsewhere, or refused once, the descriptor's entry in /proc is linked.
bool names_from_descriptor = true;

int name_through_proc(int fd, const char* path) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) return 0;
    return errno ? errno : EIO;
}

}  // namespace

int name_unnamed_file(int fd, const char* path) {
#ifdef AT_EMPTY_PATH
    // Naming from the descriptor spares a walk through /proc on every file.
    if (names_from_descriptor) {
        if (::linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0) return 0;
        const int err = errno;
        // A refusal of the way (not of the name) is tried through /proc.
        if (err != ENOENT && err != EPERM && err != EINVAL && err != ENOSYS) return err ? err : EIO;
        const int through_proc = name_through_proc(fd, path);
        if (through_proc == 0) names_from_descriptor = false;
        return through_proc;
    }
#endif
    return name_through_proc(fd, path);
}
