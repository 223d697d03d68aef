/*
 * Turns partial writes into whole ones, and builds on that to replace a file. The new contents go
 * to a temporary file beside the target, which is renamed over it only after both the writing and
 * the closing have succeeded.
 */
#include "osdep/whole_writes.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "osdep/file_identity.h"
#include "osdep/file_io.h"
#include "osdep/fs_ops.h"
#include "osdep/sibling_temp.h"
#include "osdep/temp_registry.h"

int qx_write_all(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        // Cleared so that a value left by an earlier call is not reported for this write.
        errno = 0;
        const long done = qx_write(fd, p, n);
        if (done <= 0) return done < 0 && errno ? errno : ENOSPC;
        p += done;
        n -= static_cast<size_t>(done);
    }
    return 0;
}

int replace_contents(const char* path, const void* data, size_t n) {
    // Room for the directory of path and the temporary name.
    std::vector<char> temp(std::strlen(path) + 16);
    int fd = -1;
    {
        InterruptsHeld held;  // made and registered as one step
        fd = create_sibling_temp(path, temp.data(), temp.size());
        if (fd >= 0) temp_register(temp.data());
    }
    if (fd < 0) return errno ? errno : EIO;
    int err = qx_write_all(fd, data, n);
    // The descriptor is closed after a failed write too, but the write's error, being the first,
    // is the one reported.
    if (qx_close(fd) != 0 && err == 0) err = errno ? errno : EIO;
    if (err == 0) err = replace_file(temp.data(), path);
    if (err != 0) {
        remove_file(temp.data());
        temp_unregister(temp.data());
    }
    return err;
}
