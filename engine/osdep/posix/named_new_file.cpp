/*
 * Creates and opens a new file, failing if its name is taken.
 */
#include "osdep/named_new_file.h"

#include <fcntl.h>

#include <cerrno>

int create_named_new_file(const char* path, int mode) {
    int fd;
    while ((fd = ::open(path, O_RDWR | O_CREAT | O_EXCL, mode)) < 0 && errno == EINTR) {
    }
    return fd;
}
