// The lock a run holds on an archive while it writes it (qxeng a, u, d): a
// second run that would change the same archive waits until the first has
// put its archive in place, and then works on that one.
#pragma once

#include "osdep/file_lock.h"

class ArchiveLock {
public:
    ArchiveLock() = default;
    ArchiveLock(const ArchiveLock&) = delete;
    ArchiveLock& operator=(const ArchiveLock&) = delete;
    ~ArchiveLock() { release(); }

    // Locks the archive at path, saying once that it waits when another run
    // holds it. A path where no file is yet locks nothing. False when the
    // lock cannot be had (reported).
    bool acquire(const char* path);
    void release() { unlock_file(&lock_); }

private:
    FileLock lock_;
};
