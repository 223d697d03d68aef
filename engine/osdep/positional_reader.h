// Reads of one open file at explicit offsets, by any number of threads at
// once, beside the ordinary reads of the descriptor it is made for: those
// go on from where they were, whatever the positional reads took.
#pragma once

#include <cstddef>
#include <cstdint>

class PositionalReader {
public:
    // For the file open on fd, which stays open while the reader is used.
    // POSIX reads the descriptor itself (pread leaves its position be);
    // Windows moves the position of any handle read at an offset, so the
    // reader opens the file again for a handle of its own.
    explicit PositionalReader(int fd);
    ~PositionalReader();
    PositionalReader(const PositionalReader&) = delete;
    PositionalReader& operator=(const PositionalReader&) = delete;

    // False when the file could not be given a reader; nothing is read then.
    bool usable() const { return handle_ != -1; }
    // Up to n bytes at offset: the count, 0 at the end, -1 on failure.
    long read_at(void* buf, size_t n, int64_t offset) const;

private:
    intptr_t handle_ = -1;
};
