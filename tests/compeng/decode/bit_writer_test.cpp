// The bit writer packs most significant bit first and never lets the
// compressed output grow past the plain size.
#include <gtest/gtest.h>

#include "compeng/decode/decode_support.h"
#include "compeng/lh5_job.h"

namespace {

struct Writer : ::testing::Test, Lh5Job {
    TempStream file;
    void start(uint32_t limit) {
        out_file = file.get();
        packed_size = 0;
        plain_size = limit;
        output_full = 0;
        bits_start_output();
    }
};

TEST_F(Writer, PacksCodesAndPadsTheLastByte) {
    start(100);
    bits_put(3, 0b101);
    bits_put_code(4, 0xF000);
    bits_put(16, 0x1234);
    bits_put(7, 0);  // pushes out the partial byte
    bits_flush_output();
    EXPECT_EQ(file.contents(), (Bytes{0xBE, 0x24, 0x68}));
    EXPECT_EQ(packed_size, 3u);
    EXPECT_EQ(output_full, 0);
}

TEST_F(Writer, SevenZeroBitsOnAnEmptyByteWriteNothing) {
    start(100);
    bits_put(7, 0);
    bits_flush_output();
    EXPECT_TRUE(file.contents().empty());
    EXPECT_EQ(bit_count, 1);
}

TEST_F(Writer, BitsBelowTheCodeDoNotLeakIntoTheNextOne) {
    start(100);
    bits_put_code(1, 0xFFFF);  // only the top bit is the code
    bits_put(7, 0);
    bits_flush_output();
    EXPECT_EQ(file.contents(), (Bytes{0x80}));
}

TEST_F(Writer, OutputStopsAtThePlainSize) {
    start(2);
    bits_put(16, 0xABCD);
    EXPECT_EQ(output_full, 0);
    bits_put(8, 0xEF);
    EXPECT_EQ(output_full, 1);
    bits_put(16, 0xFFFF);
    EXPECT_EQ(packed_size, 2u);
    bits_flush_output();
    EXPECT_EQ(file.contents(), (Bytes{0xAB, 0xCD}));
}

// Bytes wait in the job until its buffer is full or the job flushes, and
// then go out in their order.
TEST_F(Writer, BytesGoOutWhenTheBufferFillsAndOnFlush) {
    start(100000);
    const size_t n = OUT_BUFFER_SIZE + 3;
    for (size_t i = 0; i < n; ++i) bits_put(8, static_cast<uint16_t>(i & 0xFF));
    EXPECT_EQ(file.contents().size(), OUT_BUFFER_SIZE);
    bits_flush_output();
    const Bytes out = file.contents();
    ASSERT_EQ(out.size(), n);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(out[i], static_cast<uint8_t>(i & 0xFF)) << i;
    EXPECT_EQ(packed_size, n);
}

}  // namespace
