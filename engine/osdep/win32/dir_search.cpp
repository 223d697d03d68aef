// The directory search over FindFirstFileA and FindNextFileA.
#include <windows.h>

#include <cstring>

#include "osdep/dos_dates.h"
#include "osdep/platform_search.h"

// Keeps the system's search handle between calls. platform_find_first allocates it, and the caller
// gives it back through platform_find_close.
struct PlatformSearch {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

bool search_keeps_links = false;
bool search_follows_all_links = false;

namespace {
// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
uint64_t ticks(const FILETIME& t) { return static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime; }

void describe(const WIN32_FIND_DATAA& fd, ffblk* ff) {
    std::memset(ff, 0, sizeof *ff);
    ff->attributes = static_cast<uint32_t>(fd.dwFileAttributes);
    ff->creation_time = file_time_to_seconds(ticks(fd.ftCreationTime));
    ff->access_time = file_time_to_seconds(ticks(fd.ftLastAccessTime));
    ff->time_write = file_time_to_seconds(ticks(fd.ftLastWriteTime));
    ff->size = static_cast<uint32_t>(fd.nFileSizeLow);
    // cFileName is as large as ff->name (MAX_PATH) and always terminated.
    std::memcpy(ff->name, fd.cFileName, sizeof ff->name - 1);
    ff->name[sizeof ff->name - 1] = '\0';
}
}  // namespace

// The first match is already in ff on return, so a caller uses it before asking platform_find_next
// for more. On 0, whether nothing matched or the search failed, *handle is null and there is
// nothing to close.
int platform_find_first(const char* search, ffblk* ff, PlatformSearch** handle) {
    *handle = nullptr;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(search, &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    describe(fd, ff);
    *handle = new PlatformSearch;
    (*handle)->handle = h;
    return 1;
}

int platform_find_next(PlatformSearch* handle, ffblk* ff) {
    if (!handle || handle->handle == INVALID_HANDLE_VALUE) return 0;
    WIN32_FIND_DATAA fd;
    // The end of the matches and a failure both give 0; the handle stays open until
    // platform_find_close.
    if (!FindNextFileA(handle->handle, &fd)) return 0;
    describe(fd, ff);
    return 1;
}

void platform_find_close(PlatformSearch* handle) {
    if (!handle) return;
    // Search handles must be closed with FindClose, not CloseHandle.
    if (handle->handle != INVALID_HANDLE_VALUE) FindClose(handle->handle);
    delete handle;
}
