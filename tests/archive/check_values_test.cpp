// The CRC-32 of our headers and members: the folding form must give zlib's
// values exactly, whatever the length, the alignment of the bytes, the value
// it continues from and the places a caller splits the data at.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "archive/check_values.h"
#include "archive/crc32_fold.h"

namespace {

uint32_t zlib_crc(uint32_t crc, const uint8_t* p, size_t n) {
    return static_cast<uint32_t>(::crc32(crc, p, static_cast<uInt>(n)));
}

std::vector<uint8_t> random_bytes(size_t n, uint32_t seed) {
    std::mt19937 r(seed);
    std::vector<uint8_t> b(n);
    for (auto& c : b) c = static_cast<uint8_t>(r() >> 24);
    return b;
}

TEST(CheckValues, KnownValue) {
    const char* text = "123456789";
    EXPECT_EQ(crc32_update(0, text, 9), 0xCBF43926u);
    EXPECT_EQ(crc32_fold(0, text, 9), 0xCBF43926u);
    EXPECT_EQ(crc32_update(0, text, 0), 0u);
}

TEST(CheckValues, FoldMatchesZlibOverLengthsAndAlignments) {
    const std::vector<uint8_t> b = random_bytes(4096, 1);
    std::mt19937 r(2);
    // Every length around the 16-byte blocks and the 64-byte rounds, at every
    // alignment within a vector, from zero, all ones and arbitrary values.
    for (size_t n = 0; n <= 700; ++n) {
        for (size_t off = 0; off < 16; ++off) {
            const uint32_t starts[] = {0u, 0xFFFFFFFFu, static_cast<uint32_t>(r())};
            for (uint32_t start : starts) {
                const uint32_t want = zlib_crc(start, b.data() + off, n);
                ASSERT_EQ(crc32_fold(start, b.data() + off, n), want) << n << " at " << off;
                ASSERT_EQ(crc32_update(start, b.data() + off, n), want) << n << " at " << off;
            }
        }
    }
}

TEST(CheckValues, SplitPiecesGiveTheValueOfTheWhole) {
    const std::vector<uint8_t> b = random_bytes(300000, 3);
    const uint32_t whole = zlib_crc(0, b.data(), b.size());
    EXPECT_EQ(crc32_update(0, b.data(), b.size()), whole);
    std::mt19937 r(4);
    for (int round = 0; round < 20; ++round) {
        uint32_t crc = 0;
        size_t at = 0;
        while (at < b.size()) {
            size_t n = r() % (round < 10 ? 200 : 70000);
            if (n > b.size() - at) n = b.size() - at;
            crc = crc32_update(crc, b.data() + at, n);
            at += n;
        }
        ASSERT_EQ(crc, whole) << round;
    }
}

TEST(CheckValues, UniformBytes) {
    // Runs of one byte (zeros above all) are where a wrong constant would
    // still cancel out in random data less often than here.
    for (int v : {0x00, 0xFF, 0x80, 0x01}) {
        const std::vector<uint8_t> b(5000, static_cast<uint8_t>(v));
        for (size_t n : {16u, 63u, 64u, 65u, 128u, 1000u, 5000u})
            EXPECT_EQ(crc32_fold(0, b.data(), n), zlib_crc(0, b.data(), n)) << int(v) << " " << n;
    }
}

}  // namespace
