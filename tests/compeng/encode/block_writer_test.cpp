// The block writer on chosen symbol lists: exact layout where it is short
// enough to spell out, and decoding back through the engine's decoder.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "compeng/encode/encode_support.h"
#include "compeng/encoder.h"

namespace {

std::string bit_text(const Bytes& bytes) {
    std::string text;
    for (uint8_t b : bytes)
        for (int i = 7; i >= 0; --i) text += ((b >> i) & 1) ? '1' : '0';
    return text;
}

void expect_decodes(const std::vector<Sym>& symbols) {
    const Bytes want = expand(symbols);
    const DecodeResult back = decode(code_symbols(symbols), static_cast<int32_t>(want.size()));
    EXPECT_EQ(back.result, 0);
    EXPECT_TRUE(back.out == want);
}

// Only one symbol in the block: both codes are sent as "count 0, then the
// symbol", and the symbols themselves take no bits.
TEST(BlockWriter, SingleLiteralBlockLayout) {
    const std::vector<Sym> symbols(5, lit('Q'));
    const Bytes stream = code_symbols(symbols);
    const std::string want = std::string("0000000000000101")  // 5 symbols
                             + "00000" + "00000"              // no code-length code
                             + "000000000" + "001010001"      // literal/length: only 'Q'
                             + "0000" + "0000";               // position: only symbol 0
    ASSERT_EQ(stream.size(), 7u);
    EXPECT_EQ(bit_text(stream), want + "0000");
    expect_decodes(symbols);
}

// Blocks of one match symbol with one position symbol cost only their
// headers (about 7 bytes each).
TEST(BlockWriter, SingleSymbolBlocksCostOnlyHeaders) {
    const std::vector<Sym> symbols(20000, match(256, 1));
    const Bytes stream = code_symbols(symbols);
    EXPECT_LT(stream.size(), 40u);
    expect_decodes(symbols);
}

// No input at all still makes one block, of zero symbols.
TEST(BlockWriter, EmptyBlock) {
    const Bytes stream = code_symbols({});
    EXPECT_EQ(bit_text(stream), std::string(16 + 10 + 18 + 8, '0') + "0000");
}

// Literal frequencies in the Fibonacci series build a tree deeper than 16
// levels; the lengths are cut to 16 and must still form a complete code.
TEST(BlockWriter, DeepTreeIsLengthLimited) {
    const std::vector<Sym> symbols = fibonacci_literals();
    ASSERT_LT(symbols.size(), 14000u);  // one block
    testing::internal::CaptureStderr();
    const Bytes stream = code_symbols(symbols);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("17"), std::string::npos);
    const Bytes want = expand(symbols);
    const DecodeResult back = decode(stream, static_cast<int32_t>(want.size()));
    EXPECT_EQ(back.result, 0);
    EXPECT_TRUE(back.out == want);
}

// Every position symbol (bit lengths 0 to 13) with the extra bits below the
// leading one, and every match length.
TEST(BlockWriter, AllPositionSymbolsAndLengths) {
    std::vector<Sym> symbols;
    for (int i = 0; i < 300; ++i) symbols.push_back(lit(static_cast<uint8_t>(i * 7)));
    int length = 3;
    for (int distance : {1,   2,   3,   4,    5,    7,    8,    9,    16,   17,   100,
                         255, 256, 257, 1000, 2048, 4095, 4096, 4097, 8000, 8191, 8192}) {
        for (int k = 0; k < 12; ++k) {
            symbols.push_back(match(length, distance));
            symbols.push_back(lit(static_cast<uint8_t>(k)));
            length = length == 256 ? 3 : length + 1;
        }
    }
    expect_decodes(symbols);
}

// Enough symbols for many blocks, in groups that end at every point of the
// queue's margin.
TEST(BlockWriter, ManyBlocks) {
    std::mt19937 gen(42);
    std::vector<Sym> symbols;
    for (int i = 0; i < 120000; ++i) {
        if (gen() % 3 == 0)
            symbols.push_back(match(3 + static_cast<int>(gen() % 254), 1 + static_cast<int>(gen() % 8192)));
        else
            symbols.push_back(lit(static_cast<uint8_t>(gen() % 64)));
    }
    expect_decodes(symbols);
    // Only matches: the queue fills three bytes per symbol.
    std::vector<Sym> matches;
    for (int i = 0; i < 30000; ++i) matches.push_back(match(3 + i % 254, 1 + i % 8000));
    expect_decodes(matches);
}

// Once the output has reached the plain size nothing more is queued or
// written, and the block writer says so through output_full.
TEST(BlockWriter, StopsAtTheOutputLimit) {
    TestJob job;
    TempStream out;
    ASSERT_NE(job.huf_alloc_buf(), nullptr);
    job.open_writer(out.get());
    job.plain_size = 100;
    uint32_t& packed_size = job.packed_size;
    int& output_full = job.output_full;
    job.huf_encode_start();
    std::mt19937 gen(1);
    for (int i = 0; i < 50000 && !output_full; ++i) job.huf_output(static_cast<uint16_t>(gen() % 256), 0);
    EXPECT_EQ(output_full, 1);
    for (int i = 0; i < 50000; ++i) job.huf_output(static_cast<uint16_t>(gen() % 256), 0);
    job.huf_encode_end();
    job.huf_free_buf();
    EXPECT_EQ(packed_size, 100u);
    EXPECT_EQ(out.contents().size(), 100u);
}

// A smaller queue (memory short) only means smaller blocks.
TEST(BlockWriter, SmallestQueueStillDecodes) {
    const Bytes data = text_bytes(60000, 3);
    std::vector<Sym> symbols;
    for (uint8_t b : data) symbols.push_back(lit(b));
    const Bytes small = code_symbols(symbols, 4131);
    EXPECT_GT(small.size(), code_symbols(symbols).size());  // more block headers
    const DecodeResult back = decode(small, static_cast<int32_t>(data.size()));
    EXPECT_EQ(back.result, 0);
    EXPECT_TRUE(back.out == data);
}

}  // namespace
