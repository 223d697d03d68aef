/*
 * Answers questions about files from two sources: the C runtime's status calls for size, kind and
 * times, and the Windows attribute calls for existence and flags. The status functions return 0 or
 * an errno value, while the yes-or-no functions return 1 or 0.
 */
#include "osdep/file_attrs.h"

#include <windows.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>

namespace {
void fill_status(const struct _stat64& s, FileStatus* st) {
    st->size = static_cast<int64_t>(s.st_size);
    // In this runtime directory and regular file are separate bits of the mode, so testing one bit
    // is enough.
    st->is_dir = (s.st_mode & _S_IFDIR) ? 1 : 0;
    st->is_regular = (s.st_mode & _S_IFREG) ? 1 : 0;
    st->atime = static_cast<int64_t>(s.st_atime);
    st->mtime = static_cast<int64_t>(s.st_mtime);
    st->ctime = static_cast<int64_t>(s.st_ctime);
}
}  // namespace

int file_status(const char* path, FileStatus* st) {
    // Cleared first, so that after a failure the caller finds zeros and not leftovers.
    std::memset(st, 0, sizeof *st);
    struct _stat64 s;
    if (::_stat64(path, &s) != 0) return errno ? errno : ENOENT;
    fill_status(s, st);
    return 0;
}

int descriptor_status(int fd, FileStatus* st) {
    std::memset(st, 0, sizeof *st);
    struct _stat64 s;
    if (::_fstat64(fd, &s) != 0) return errno ? errno : EBADF;
    fill_status(s, st);
    return 0;
}

int descriptor_is_regular(int fd) {
    FileStatus st;
    return descriptor_status(fd, &st) == 0 && st.is_regular ? 1 : 0;
}

// Directories count as existing; a path whose attributes cannot be read, for whatever reason,
// counts as absent.
int path_exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0; }

uint32_t get_file_attributes(const char* path) {
    DWORD a = GetFileAttributesA(path);
    // The system's failure value is translated, so that callers test only for INVALID_ATTRIBUTES.
    return a == INVALID_FILE_ATTRIBUTES ? INVALID_ATTRIBUTES : static_cast<uint32_t>(a);
}

int set_file_attributes(const char* path, uint32_t attributes) {
    // The system wants "normal" rather than no attribute at all.
    DWORD a = attributes ? static_cast<DWORD>(attributes) : FILE_ATTRIBUTE_NORMAL;
    return SetFileAttributesA(path, a) ? 1 : 0;
}
