/*
 * Reads with pread on the caller's own descriptor, trying again after a signal.
 */
#include "osdep/positional_reader.h"

#include <unistd.h>

#include <cerrno>

// Any negative descriptor becomes -1, the value usable() tests for.
PositionalReader::PositionalReader(int fd) : handle_(fd >= 0 ? fd : -1) {}

PositionalReader::~PositionalReader() = default;  // the descriptor is the caller's

long PositionalReader::read_at(void* buf, size_t n, int64_t offset) const {
    if (handle_ < 0) return -1;
    ssize_t r;
    while ((r = ::pread(static_cast<int>(handle_), buf, n, static_cast<off_t>(offset))) < 0 &&
           errno == EINTR) {
    }
    return static_cast<long>(r);
}
