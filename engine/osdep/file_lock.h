// An exclusive lock between programs on the file a path names: two runs that
// change one archive take turns instead of overwriting each other's work.
// Readers that take no lock read on.
#pragma once

#include <cstdint>

struct FileLock {
    intptr_t handle = -1;
};

// Takes the lock on what path names now; with wait false it does not block.
// 0 when held, EWOULDBLOCK when another run holds it (not waiting), ENOENT
// when there is no file to lock, else an errno. A file that is replaced
// (renamed over) while we wait is locked as it is once the turn comes.
int lock_file(const char* path, bool wait, FileLock* lock);
void unlock_file(FileLock* lock);
