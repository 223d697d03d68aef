// The weighed size of a block against the bits the block writer really
// sends for the same symbols, over blocks that take every path of the head:
// single-symbol alphabets, runs of zero lengths of every kind, code-length
// codes with and without long lengths, and a tree cut to 16 levels.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "compeng/block_cost.h"
#include "compeng/encode/encode_support.h"

namespace {

struct CostCase {
    const char* name;
    std::function<std::vector<Sym>()> make;
};

std::vector<Sym> random_mix(int n, int literal_range, int match_share, uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<Sym> symbols;
    for (int i = 0; i < n; ++i) {
        if (static_cast<int>(gen() % 100) < match_share)
            symbols.push_back(match(3 + static_cast<int>(gen() % 254), 1 + static_cast<int>(gen() % 8192)));
        else
            symbols.push_back(lit(static_cast<uint8_t>(gen() % literal_range)));
    }
    return symbols;
}

const CostCase kCostCases[] = {
    {"empty", [] { return std::vector<Sym>(); }},
    {"one_literal", [] { return std::vector<Sym>(9, lit('Q')); }},
    {"one_match", [] { return std::vector<Sym>(300, match(256, 1)); }},
    {"one_literal_and_matches", [] { return random_mix(2000, 1, 50, 2); }},
    {"literals_only", [] { return random_mix(5000, 256, 0, 3); }},
    {"few_literals_spread_out",
     [] {
         std::vector<Sym> s;
         // Gaps of 1, 2, 3..18, 19 and 20 and more between used symbols.
         for (int c : {0, 2, 5, 9, 30, 49, 70, 200, 255})
             s.insert(s.end(), 5 + c % 7, lit(static_cast<uint8_t>(c)));
         s.push_back(match(256, 8192));
         return s;
     }},
    {"text_like",
     [] {
         std::vector<Sym> s;
         for (uint8_t b : text_bytes(20000, 4)) s.push_back(lit(b));
         const std::vector<Sym> m = random_mix(3000, 1, 100, 5);
         s.insert(s.end(), m.begin(), m.end());
         return s;
     }},
    {"wide_mix", [] { return random_mix(30000, 256, 40, 6); }},
    {"deep_tree", fibonacci_literals},
};

class BlockCost : public ::testing::TestWithParam<CostCase> {};

// Plain codes, and codes tuned with their heads as the strongest level
// sends them.
TEST_P(BlockCost, IsWhatTheWriterSends) {
    const std::vector<Sym> symbols = GetParam().make();
    for (bool tuned : {false, true}) {
        SCOPED_TRACE(tuned ? "tuned" : "plain");
        TestJob job;
        job.tune_codes = tuned;
        ASSERT_NE(job.huf_alloc_buf(65535), nullptr);
        job.huf_encode_start();
        BlockCounts counts;
        counts.clear();
        for (const Sym& s : symbols) {
            job.huf_output(s.c, s.pos);
            ++counts.symbol[s.c];
            if (s.c >= 256) ++counts.position[position_symbol(s.pos)];
        }
        // Weighing a block reports nothing, even for a tree that the writer
        // then cuts to 16 levels and reports.
        testing::internal::CaptureStderr();
        const uint64_t weighed = block_bits(job, counts);
        const uint64_t plain = plain_block_bits(job, counts);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        const std::string sent = job.capture_bits([&] { job.huf_send_block(); });
        EXPECT_EQ(weighed, sent.size());
        // The fast weighing may give tied symbols other lengths than the
        // writer's tree, and the head changes with them: a little.
        const double near = 64.0 + static_cast<double>(weighed) / 1000.0;
        if (tuned)
            EXPECT_LE(static_cast<double>(weighed), static_cast<double>(plain) + near);
        else
            EXPECT_NEAR(static_cast<double>(plain), static_cast<double>(weighed), near);
        job.huf_free_buf();
    }
}

// A small block of text (the start of this source file): its rare letters
// take long codes whose lengths the head pays for, and the tuned code is
// shorter with its head than the code the counts build. It decodes through
// the engine's decoder.
TEST(BlockCost, TunedCodeOfASmallBlockIsShorter) {
    Bytes text = read_file_bytes(QX_SOURCE_DIR "/tests/compeng/encode/block_cost_test.cpp");
    text.resize(2000);
    std::vector<Sym> symbols;
    for (uint8_t b : text) symbols.push_back(lit(b));
    BlockCounts counts;
    counts.clear();
    for (const Sym& s : symbols) ++counts.symbol[s.c];
    TestJob job;
    job.tune_codes = true;
    job.tune_codes = false;
    const uint64_t untuned = block_bits(job, counts);
    job.tune_codes = true;
    EXPECT_LT(block_bits(job, counts), untuned);

    TempStream out;
    ASSERT_NE(job.huf_alloc_buf(65535), nullptr);
    job.open_writer(out.get());
    job.huf_encode_start();
    for (const Sym& s : symbols) job.huf_output(s.c, s.pos);
    job.huf_encode_end();
    job.huf_free_buf();
    const Bytes want = expand(symbols);
    const DecodeResult back = decode(out.contents(), static_cast<int32_t>(want.size()));
    EXPECT_EQ(back.result, 0);
    EXPECT_TRUE(back.out == want);
}

INSTANTIATE_TEST_SUITE_P(Blocks, BlockCost, ::testing::ValuesIn(kCostCases),
                         [](const ::testing::TestParamInfo<CostCase>& c) {
                             return std::string(c.param.name);
                         });

// Two halves of one chunk whose bytes share nothing (words, then high bytes
// with a skew of their own): the strongest level cuts them into blocks of
// their own, so together they cost about what each costs alone. One code
// for both would take about a bit more per byte.
TEST(BlockCuts, StrongestLevelCutsWhereTheSymbolsChange) {
    SearchScope search(LZ_SEARCH_OPTIMAL);
    const Bytes words = text_bytes(12000, 7);
    Bytes high;
    std::mt19937 gen(8);
    for (int i = 0; i < 12000; ++i) high.push_back(static_cast<uint8_t>(128 + (gen() % 64) * (gen() % 2)));
    Bytes both = words;
    both.insert(both.end(), high.begin(), high.end());
    const EncodeRun apart_words = encode(words);
    const EncodeRun apart_high = encode(high);
    const EncodeRun together = encode(both);
    ASSERT_EQ(together.result, ENCODE_OK);
    EXPECT_LT(together.packed.size(), apart_words.packed.size() + apart_high.packed.size() + 16);
    const DecodeResult back = decode(together.packed, static_cast<int32_t>(both.size()));
    EXPECT_TRUE(back.out == both);
}

}  // namespace
