#include "osdep/unnamed_file.h"

#include <cerrno>

// Windows gives a file its name when it is made: the caller makes a named
// file beside the target instead.
int create_unnamed_file(const char*, int) {
    errno = ENOSYS;
    return -1;
}

int name_unnamed_file(int, const char*) { return ENOSYS; }
