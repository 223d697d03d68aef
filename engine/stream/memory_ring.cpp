#include "stream/memory_ring.h"

#include <new>

char* MemoryRing::take(size_t size) {
    if (size == 0 || size > size_) return nullptr;
    size_t start = 0;
    if (!pieces_.empty()) {
        const size_t oldest = pieces_.front().start;
        const size_t free_from = pieces_.back().end;
        // Once a piece has been taken from the region's start again, the
        // free room lies between the newest piece and the oldest.
        const bool wrapped = pieces_.back().start < oldest;
        if (wrapped) {
            if (oldest - free_from < size) return nullptr;
            start = free_from;
        } else if (size_ - free_from >= size) {
            start = free_from;
        } else if (oldest >= size) {
            start = 0;
        } else {
            return nullptr;
        }
    }
    if (!bytes_) bytes_.reset(new (std::nothrow) char[size_]);
    if (!bytes_) return nullptr;
    pieces_.push_back(Piece{start, start + size});
    return bytes_.get() + start;
}

void MemoryRing::give_back_oldest() {
    if (!pieces_.empty()) pieces_.pop_front();
}
