#include "archive/archive_lock.h"

#include <cerrno>
#include <cstring>

#include "core/output.h"

bool ArchiveLock::acquire(const char* path) {
    int r = lock_file(path, false, &lock_);
    if (r == EWOULDBLOCK) {
        eng_printf("qxeng: %s is being written by another run; waiting for it.\n", path);
        r = lock_file(path, true, &lock_);
    }
    // Nothing there yet, or unreadable: opening it says so in its own words.
    if (r == 0 || r == ENOENT || r == EACCES) return true;
    eng_printf("qxeng: %s: cannot be locked: %s.\n", path,
               r == EBUSY ? "it keeps being replaced" : std::strerror(r));
    return false;
}
