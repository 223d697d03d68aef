/*
 * Tells files apart by volume serial number and file index, recognises links by their reparse
 * attribute, and moves finished files into place. Identities asked by path or by descriptor all
 * pass through from_handle. The two movers take the source off the temporary registry only once
 * the move has succeeded, so a file that failed to move is still removed on an interrupt.
 */
#include "osdep/file_identity.h"

#include <windows.h>
#include <io.h>

#include <cerrno>
#include <cstring>

#include "osdep/temp_registry.h"

namespace {
// The results are reset before anything can fail: a caller that gets ENOENT holds an identity that
// is not valid and a size of -1.
int from_handle(HANDLE h, FileIdentity* id, int64_t* size = nullptr) {
    *id = FileIdentity{};
    if (size) *size = -1;
    BY_HANDLE_FILE_INFORMATION info;
    if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &info)) return ENOENT;
    id->device = info.dwVolumeSerialNumber;
    id->inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id->valid = true;
    if (size)
        *size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    return 0;
}

int open_identity(const char* path, DWORD flags, FileIdentity* id) {
    // Access 0 asks for information only, and sharing everything avoids getting in the way of
    // others who use the file. Without FILE_FLAG_BACKUP_SEMANTICS a directory could not be opened.
    HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *id = FileIdentity{};
        return ENOENT;
    }
    const int r = from_handle(h, id);
    CloseHandle(h);
    return r;
}
}  // namespace

int path_identity(const char* path, FileIdentity* id) { return open_identity(path, 0, id); }

// Opens the link itself, where path_identity goes through to its target, so the two give different
// answers for a link.
int link_identity(const char* path, FileIdentity* id) {
    return open_identity(path, FILE_FLAG_OPEN_REPARSE_POINT, id);
}

int fd_identity(int fd, FileIdentity* id, int64_t* size) {
    // The handle still belongs to the descriptor and is not closed here, unlike the one
    // open_identity makes.
    return from_handle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), id, size);
}

// Every reparse point counts, so a directory junction is reported as a link too.
int is_symbolic_link(const char* path) {
    const DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) ? 1 : 0;
}

// The attributes are those of the link itself, so a link whose target is gone is still Link, not
// None.
Presence path_presence(const char* path) {
    const DWORD a = GetFileAttributesA(path);
    if (a == INVALID_FILE_ATTRIBUTES) return Presence::None;
    return (a & FILE_ATTRIBUTE_REPARSE_POINT) ? Presence::Link : Presence::Entry;
}

int link_status(const char* path, FileStatus* st) {
    // Windows reports a link's own size and times as the file's: the
    // portable status serves, and a link is never a regular file, as on
    // POSIX.
    const int r = file_status(path, st);
    if (r == 0 && is_symbolic_link(path)) st->is_regular = 0;
    return r;
}

int replace_file(const char* from, const char* to) {
    // Copying is not allowed for, so a move to another volume fails instead of turning into a copy
    // that could be seen half done.
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        temp_unregister(from);
        return 0;
    }
    return GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
}

int place_new_file(const char* from, const char* to) {
    // Without the leave to replace, a move refuses a taken name.
    if (MoveFileExA(from, to, MOVEFILE_WRITE_THROUGH)) {
        temp_unregister(from);
        return 0;
    }
    const DWORD e = GetLastError();
    // A taken name is told apart from other failures, so that the caller can react to it.
    if (e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS) return EEXIST;
    return e == ERROR_ACCESS_DENIED ? EACCES : EIO;
}

void keep_permissions(const char* from, const char* to) {
    const DWORD a = GetFileAttributesA(from);
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return;
    const DWORD b = GetFileAttributesA(to);
    if (b == INVALID_FILE_ATTRIBUTES) return;
    // Only the read-only flag is carried over, set or cleared; the target keeps its other
    // attributes, such as hidden.
    SetFileAttributesA(to, (b & ~FILE_ATTRIBUTE_READONLY) | (a & FILE_ATTRIBUTE_READONLY));
}
