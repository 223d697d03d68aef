/*
 * Wraps the system's descriptor and stream calls, with offsets and sizes as 64-bit values. Reads
 * and writes are repeated when a signal interrupts them, but a short count goes back to the caller
 * as it is.
 */
#include "osdep/file_io.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int qx_open(const char* path, int flags, int mode) { return ::open(path, flags, mode); }

// O_EXCL refuses a name that exists, even as a dangling link; the new file is open to its owner
// alone.
int qx_open_exclusive(const char* path) { return ::open(path, O_RDWR | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR); }

int qx_open_exclusive_unnamed(const char* path) {
    const int fd = qx_open_exclusive(path);
    // The file lives on without a name until its last descriptor is closed, so nothing is left to
    // clean up.
    if (fd >= 0) ::unlink(path);
    return fd;
}

long qx_read(int fd, void* buf, size_t n) {
    ssize_t r;
    while ((r = ::read(fd, buf, n)) < 0 && errno == EINTR) {
    }
    return static_cast<long>(r);
}

long qx_write(int fd, const void* buf, size_t n) {
    ssize_t r;
    while ((r = ::write(fd, buf, n)) < 0 && errno == EINTR) {
    }
    return static_cast<long>(r);
}

int64_t qx_lseek(int fd, int64_t offset, int whence) {
    return static_cast<int64_t>(::lseek(fd, static_cast<off_t>(offset), whence));
}

int qx_close(int fd) { return ::close(fd); }

int64_t qx_open_files_allowed() {
    struct rlimit limit;
    // No limit and an unreadable limit both give INT64_MAX.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return INT64_MAX;
    return static_cast<int64_t>(limit.rlim_cur);
}

int64_t qx_fd_size(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

int qx_ftruncate(int fd, int64_t size) { return ::ftruncate(fd, static_cast<off_t>(size)); }

FILE* qx_fopen(const char* path, const char* mode) { return std::fopen(path, mode); }
FILE* qx_fdopen(int fd, const char* mode) { return ::fdopen(fd, mode); }

FILE* qx_memory_writer(void* data, size_t size) {
    FILE* f = size ? ::fmemopen(data, size, "wb") : nullptr;
    // Unbuffered, so that written bytes reach data without waiting for a flush or close.
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}
FILE* qx_memory_reader(void* data, size_t size) { return size ? ::fmemopen(data, size, "rb") : nullptr; }

FILE* qx_fopen_regular(const char* path) {
    // Without O_NONBLOCK, opening a pipe that has no writer would wait here, before fstat could
    // turn it down.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    // Reading goes on blocking as any file does.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, O_RDONLY) != 0) {
        ::close(fd);
        return nullptr;
    }
    FILE* f = ::fdopen(fd, "rb");
    // fdopen takes over the descriptor only when it succeeds.
    if (!f) ::close(fd);
    return f;
}

int qx_fseek(FILE* f, int64_t offset, int whence) { return ::fseeko(f, static_cast<off_t>(offset), whence); }

int64_t qx_ftell(FILE* f) { return static_cast<int64_t>(::ftello(f)); }
