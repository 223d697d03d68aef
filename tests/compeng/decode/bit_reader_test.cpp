// The bit reader hands out exactly the budgeted bytes, most significant bit
// first, then zero bits, and never reads past its budget.
#include <gtest/gtest.h>

#include <random>

#include "compeng/decode/decode_support.h"
#include "compeng/lh5_job.h"

namespace {

struct Reader : ::testing::Test, Lh5Job {
    std::unique_ptr<TempStream> file;
    void start(const Bytes& content, uint32_t budget) {
        file = std::make_unique<TempStream>(content);
        in_file = file->get();
        packed_size = budget;
        bits_start_input();
    }
    long position() const { return std::ftell(file->get()); }
};

TEST_F(Reader, BudgetBoundsTheBytesTakenFromTheFile) {
    const Bytes content = {0xA5, 0x0F, 0xF0, 0x11, 0x22, 0x33};
    start(content, 3);
    EXPECT_EQ(bit_window(), 0xA50F);
    EXPECT_EQ(bits_get(8), 0xA5);
    EXPECT_EQ(bits_get(16), 0x0FF0);
    EXPECT_FALSE(bits_overrun());
    // The budget is spent: zero bits for ever, the file left where it was.
    EXPECT_EQ(bit_window(), 0);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(bits_get(16), 0);
    EXPECT_TRUE(bits_overrun());
    EXPECT_EQ(position(), 3);
    EXPECT_EQ(bit_input.file_short, 0);
}

TEST_F(Reader, ZeroBudgetReadsNothing) {
    start({0xFF, 0xFF}, 0);
    EXPECT_EQ(bit_window(), 0);
    EXPECT_EQ(bits_get(16), 0);
    EXPECT_EQ(position(), 0);
}

TEST_F(Reader, ZeroWidthConsumesNothing) {
    start({0x81, 0x42}, 2);
    EXPECT_EQ(bits_get(0), 0);
    bits_fill(0);
    EXPECT_EQ(bit_window(), 0x8142);
    EXPECT_EQ(bits_get(1), 1);
    EXPECT_EQ(bit_window(), 0x0284);
}

TEST_F(Reader, OverrunStartsAtTheFirstBitPastTheData) {
    start({0xFF, 0xFF, 0xFF}, 3);
    bits_fill(16);
    bits_fill(8);
    EXPECT_FALSE(bits_overrun()) << "all 24 real bits consumed, none invented";
    bits_fill(1);
    EXPECT_TRUE(bits_overrun());
}

TEST_F(Reader, FileShorterThanBudgetEndsInZeroBits) {
    start({0xC3}, 1000);
    EXPECT_EQ(bits_get(8), 0xC3);
    EXPECT_FALSE(bits_overrun());
    EXPECT_EQ(bits_get(8), 0) << "a missing byte is not 255";
    EXPECT_TRUE(bits_overrun());
    EXPECT_EQ(bit_input.file_short, 1);
}

// However the bits were taken, a refill at a chunk's last bytes or past the
// data leaves at most 63 in the buffer: the decoder ORs whole words in below
// them.
TEST_F(Reader, RefillsNeverFillAllSixtyFourBits) {
    Bytes content(2 * BIT_CHUNK + 5);
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 13);
    for (int width = 1; width <= 16; ++width) {
        for (int offset = 0; offset < 8; ++offset) {
            start(content, static_cast<uint32_t>(content.size()));
            bits_fill(offset);
            for (size_t taken = 0; taken < content.size() * 8 + 200; taken += static_cast<size_t>(width)) {
                bits_fill(width);
                ASSERT_LE(bit_input.count, 63) << width << " " << offset << " " << taken;
                ASSERT_GE(bit_input.count, 16);
            }
        }
    }
}

// Widths 0..16 in a random order over more than one chunk give the same bits
// as a plain walk over the bytes.
TEST_F(Reader, MixedWidthsAcrossChunksMatchTheBytes) {
    std::mt19937 rng(7);
    Bytes content(3 * BIT_CHUNK + 77);
    for (auto& b : content) b = static_cast<uint8_t>(rng());
    start(content, static_cast<uint32_t>(content.size()));
    size_t bit = 0;
    const size_t total = content.size() * 8;
    while (bit + 16 <= total) {
        int n = static_cast<int>(rng() % 17);
        uint32_t expect = 0;
        for (int i = 0; i < n; ++i, ++bit)
            expect = (expect << 1) | ((content[bit / 8] >> (7 - bit % 8)) & 1u);
        ASSERT_EQ(bits_get(n), expect) << "at bit " << bit;
    }
    EXPECT_FALSE(bits_overrun());
    EXPECT_EQ(position(), static_cast<long>(content.size()));
}

}  // namespace
