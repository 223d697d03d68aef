#include "stream/memory_ring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <utility>

// Pieces come in the order they are taken and go back in that order; a
// piece never overlaps one still taken, whether it lies after them or,
// once the end is reached, from the start again; and with no room there is
// no piece.
TEST(MemoryRing, PiecesNeverOverlapThoseStillTaken) {
    MemoryRing ring(100);
    EXPECT_EQ(ring.take(0), nullptr);
    EXPECT_EQ(ring.take(101), nullptr);
    std::deque<std::pair<char*, std::string>> held;
    unsigned seed = 7;
    auto next = [&seed](unsigned below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    char* base = nullptr;
    int refused = 0, wrapped = 0;
    for (int step = 0; step < 5000; ++step) {
        if (!held.empty() && next(3) == 0) {
            // What the oldest piece was given still stands there.
            const auto& [at, text] = held.front();
            ASSERT_EQ(std::string(at, text.size()), text) << step;
            ring.give_back_oldest();
            held.pop_front();
            continue;
        }
        const size_t size = 1 + next(40);
        char* at = ring.take(size);
        if (!at) {
            ++refused;
            continue;
        }
        if (!base || at < base) base = at;
        if (!held.empty() && at < held.back().first) ++wrapped;
        std::string text(size, static_cast<char>('a' + step % 26));
        std::memcpy(at, text.data(), size);
        held.emplace_back(at, text);
    }
    for (const auto& [at, text] : held) EXPECT_EQ(std::string(at, text.size()), text);
    EXPECT_GT(refused, 0);
    EXPECT_GT(wrapped, 0);
    while (!held.empty()) {
        ring.give_back_oldest();
        held.pop_front();
    }
    EXPECT_TRUE(ring.empty());
    EXPECT_NE(ring.take(100), nullptr);  // all of it once everything is back
}
