/*
 * Sets file times in whole seconds since 1970, by path or open descriptor, returning 0 or the
 * runtime's errno.
 */
#include "osdep/file_times.h"

#include <sys/utime.h>

#include <cerrno>

int set_file_times(const char* path, int64_t access_time, int64_t modification_time) {
    struct __utimbuf64 times;
    times.actime = access_time;
    times.modtime = modification_time;
    return _utime64(path, &times) == 0 ? 0 : errno;
}

int set_descriptor_times(int fd, int64_t access_time, int64_t modification_time) {
    struct __utimbuf64 times;
    times.actime = access_time;
    times.modtime = modification_time;
    return _futime64(fd, &times) == 0 ? 0 : errno;
}

// A null time buffer makes the runtime set both times to now.
int set_file_times_now(const char* path) { return _utime64(path, nullptr) == 0 ? 0 : errno; }
