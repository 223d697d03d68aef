#include "osdep/named_new_file.h"

#include <cerrno>

// An open file keeps its name until it is closed: an interrupt could not
// take a half-written target away.
int create_named_new_file(const char*, int) {
    errno = ENOSYS;
    return -1;
}
