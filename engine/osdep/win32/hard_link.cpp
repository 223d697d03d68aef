// Hard links on Windows: NTFS makes them as POSIX does. A file system that
// has none (FAT, some network shares) gets a copy of the file instead, so
// that the member's bytes are not lost; the copy is the file's own from then
// on, which is all such a file system can hold.
#include <windows.h>

#include <cerrno>

#include "osdep/file_meta.h"

namespace {

int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME: return ENOENT;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS: return EEXIST;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION: return EACCES;
        case ERROR_TOO_MANY_LINKS: return EMLINK;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        default: return EIO;
    }
}

// The file system, not this file, says no to links.
bool links_unsupported(DWORD error) {
    return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_NOT_SAME_DEVICE || error == ERROR_CALL_NOT_IMPLEMENTED;
}

}  // namespace

int make_hard_link(const char* existing, const char* path) {
    if (CreateHardLinkA(path, existing, nullptr)) return 0;
    const DWORD error = GetLastError();
    if (!links_unsupported(error)) return errno_of(error);
    // Never over a file that is there: the caller makes the link beside it.
    if (CopyFileA(existing, path, TRUE)) return 0;
    return errno_of(GetLastError());
}
