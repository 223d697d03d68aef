// One region of memory shared by the streams that are coded ahead into
// memory. Pieces are taken in the order the streams are queued and given
// back in the same order (the pass takes the streams first to last), so the
// region is used as a ring, and what waits in memory never holds more than
// the region: no stream grows a buffer of its own in a worker's heap, where
// the pieces left between the workers' own allocations kept megabytes
// resident that nothing used.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>

class MemoryRing {
public:
    explicit MemoryRing(size_t size) : size_(size) {}
    // A piece of size bytes, or null when there is no room for it now.
    char* take(size_t size);
    // Gives back the oldest piece still taken.
    void give_back_oldest();
    bool empty() const { return pieces_.empty(); }

private:
    struct Piece {
        size_t start, end;
    };
    std::unique_ptr<char[]> bytes_;  // made with the first piece, untouched until used
    size_t size_;
    std::deque<Piece> pieces_;  // in the order they were taken
};
