#include "osdep/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "osdep/file_identity.h"

namespace {
// The archive may be renamed over while we wait; each time the lock is
// taken again on what the name then holds. A name that keeps changing under
// us is not worth waiting for forever.
constexpr int LOCK_TRIES = 100;

int flock_retrying(int fd, bool wait) {
    int r;
    while ((r = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
    }
    return r == 0 ? 0 : errno;
}
}  // namespace

int lock_file(const char* path, bool wait, FileLock* lock) {
    unlock_file(lock);
    for (int i = 0; i < LOCK_TRIES; ++i) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return errno;
        const int r = flock_retrying(fd, wait);
        if (r != 0) {
            ::close(fd);
            return r == EAGAIN ? EWOULDBLOCK : r;
        }
        // flock locks the file, not the name: when another run put a new
        // archive in place meanwhile, the lock must be on that one.
        FileIdentity held, now;
        if (fd_identity(fd, &held) == 0 && path_identity(path, &now) == 0 && same_file(held, now)) {
            lock->handle = fd;
            return 0;
        }
        ::close(fd);
    }
    return EBUSY;
}

void unlock_file(FileLock* lock) {
    if (lock->handle >= 0) ::close(static_cast<int>(lock->handle));
    lock->handle = -1;
}
