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

int name_unnamed_file(int fd, const char* path) {
    // The descriptor's entry in /proc names the file itself; linking through
    // it needs no privilege, unlike a link from the descriptor alone.
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) return 0;
    return errno ? errno : EIO;
}
