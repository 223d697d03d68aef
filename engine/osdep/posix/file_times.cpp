/*
 * Sets access and modification times in whole seconds, by path or by descriptor, and returns 0 or
 * an errno value. A path that is a link changes its target.
 */
#include "osdep/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

int set_file_times(const char* path, int64_t access_time, int64_t modification_time) {
    struct timespec times[2] = {};
    times[0].tv_sec = static_cast<time_t>(access_time);
    times[1].tv_sec = static_cast<time_t>(modification_time);
    return utimensat(AT_FDCWD, path, times, 0) == 0 ? 0 : errno;
}

int set_descriptor_times(int fd, int64_t access_time, int64_t modification_time) {
    struct timespec times[2] = {};
    times[0].tv_sec = static_cast<time_t>(access_time);
    times[1].tv_sec = static_cast<time_t>(modification_time);
    return futimens(fd, times) == 0 ? 0 : errno;
}

int set_file_times_now(const char* path) {
    // Null times mean the current time, which write permission is enough to set.
    return utimensat(AT_FDCWD, path, nullptr, 0) == 0 ? 0 : errno;
}
