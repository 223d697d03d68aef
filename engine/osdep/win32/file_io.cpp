/*
 * Puts the engine's file calls on top of the Windows C runtime, with 64-bit offsets and sizes.
 * Descriptors and streams are opened in binary mode throughout, because text mode would translate
 * line ends and take a Ctrl-Z for the end of the file.
 */
#include "osdep/file_io.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <string>

int qx_open(const char* path, int flags, int mode) { return ::_open(path, flags | _O_BINARY, mode); }

int qx_open_exclusive(const char* path) {
    return ::_open(path, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

int qx_open_exclusive_unnamed(const char* path) {
    // _O_TEMPORARY has the file deleted when its last descriptor is closed, so it needs no entry
    // in the temporary registry.
    return ::_open(path, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
}

long qx_read(int fd, void* buf, size_t n) { return ::_read(fd, buf, static_cast<unsigned>(n)); }
// May take fewer than n bytes; qx_write_all repeats it until all are written.
long qx_write(int fd, const void* buf, size_t n) { return ::_write(fd, buf, static_cast<unsigned>(n)); }
int64_t qx_lseek(int fd, int64_t offset, int whence) { return ::_lseeki64(fd, offset, whence); }
int qx_close(int fd) { return ::_close(fd); }

// The C runtime's table of descriptors holds 2048.
int64_t qx_open_files_allowed() { return 2048; }

// A failure gives -1, which keeps it apart from an empty file's 0.
int64_t qx_fd_size(int fd) {
    struct _stati64 st;
    if (::_fstati64(fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

// _chsize_s returns an error code, not -1, hence the translation. A file made longer is filled
// with zeros.
int qx_ftruncate(int fd, int64_t size) { return ::_chsize_s(fd, size) == 0 ? 0 : -1; }

static std::string binary_mode(const char* mode) {
    std::string m = mode;
    // "r+" becomes "r+b", while "rb" stays as it is.
    if (m.find('b') == std::string::npos) m += 'b';
    return m;
}

FILE* qx_fopen(const char* path, const char* mode) { return std::fopen(path, binary_mode(mode).c_str()); }
FILE* qx_fdopen(int fd, const char* mode) { return ::_fdopen(fd, binary_mode(mode).c_str()); }

// The C runtime has no streams on memory: the callers use files instead.
FILE* qx_memory_writer(void*, size_t) { return nullptr; }
FILE* qx_memory_reader(void*, size_t) { return nullptr; }

FILE* qx_fopen_regular(const char* path) {
    struct _stat64 st;
    // The kind is checked before the open, so a directory or a device gives null without being
    // opened.
    if (::_stat64(path, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return nullptr;
    return std::fopen(path, "rb");
}
int qx_fseek(FILE* f, int64_t offset, int whence) { return ::_fseeki64(f, offset, whence); }
int64_t qx_ftell(FILE* f) { return ::_ftelli64(f); }
