#include "osdep/file_lock.h"

#include <windows.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string>

namespace {
// A named mutex per archive name, not LockFileEx on the archive: Windows
// refuses to rename a new archive over one that any handle (the lock's own
// included) holds open, and a lock let go before the rename would leave a
// moment in which a waiter reads the old archive and loses our change. The
// system releases the mutex of a program that dies holding it.
std::string mutex_name(const char* path) {
    char full[MAX_PATH * 2];
    const DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
    std::string key = (n > 0 && n < sizeof full) ? std::string(full, n) : std::string(path);
    // One name for one file however it is spelled: case and separators.
    for (char& c : key) c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    uint64_t h = 14695981039346656037ull;  // FNV-1a: mutex names are short, paths are not
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    char name[64];
    std::snprintf(name, sizeof name, "Local\\qxeng-archive-%016llx", static_cast<unsigned long long>(h));
    return name;
}
}  // namespace

int lock_file(const char* path, bool wait, FileLock* lock) {
    unlock_file(lock);
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return ENOENT;
    HANDLE m = CreateMutexA(nullptr, FALSE, mutex_name(path).c_str());
    if (!m) return EACCES;
    const DWORD r = WaitForSingleObject(m, wait ? INFINITE : 0);
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) {
        lock->handle = reinterpret_cast<intptr_t>(m);
        return 0;
    }
    CloseHandle(m);
    return r == WAIT_TIMEOUT ? EWOULDBLOCK : EIO;
}

void unlock_file(FileLock* lock) {
    if (lock->handle == -1) return;
    HANDLE m = reinterpret_cast<HANDLE>(lock->handle);
    ReleaseMutex(m);
    CloseHandle(m);
    lock->handle = -1;
}
