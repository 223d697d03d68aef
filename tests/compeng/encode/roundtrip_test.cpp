// Every input the encoder codes decodes back to the same bytes with the
// engine's decoder.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "compeng/compeng.h"
#include "compeng/encode/encode_support.h"
#include "compeng/encoder.h"

namespace {

struct Case {
    const char* name;
    std::function<Bytes()> make;
    bool shrinks;  // expected to come out smaller than it went in
};

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Bytes from a few values spaced 20 apart: the literal/length lengths then
// hold runs of exactly 19 unused symbols.
Bytes spaced_values(size_t n) {
    Bytes r = random_bytes(n, 19);
    for (auto& b : r) b = static_cast<uint8_t>((b % 12) * 20);
    return r;
}

// Text whose copies lie 5000 bytes apart, and a file that moves the window
// several times.
Bytes far_copies() {
    Bytes block = random_bytes(5000, 7);
    return concat(concat(block, block), block);
}

const Case kCases[] = {
    {"empty", [] { return Bytes{}; }, false},
    {"one_byte", [] { return Bytes{'x'}; }, false},
    {"two_same",
     [] {
         return Bytes{'x', 'x'};
     },
     false},
    {"three_bytes",
     [] {
         return Bytes{'a', 'b', 'c'};
     },
     false},
    {"short_text", [] { return text_bytes(100, 1); }, true},
    {"text", [] { return text_bytes(100000, 2); }, true},
    {"random", [] { return random_bytes(20000, 3); }, false},
    {"run_of_one_byte", [] { return run_bytes(100000, 'a'); }, true},
    {"run_of_zeros_then_text", [] { return concat(run_bytes(30000, 0), text_bytes(30000, 4)); }, true},
    {"window_minus_max_match", [] { return text_bytes(8192 - 256, 5); }, true},
    {"window_minus_max_match_plus_one", [] { return text_bytes(8192 - 255, 5); }, true},
    {"size_8191", [] { return text_bytes(8191, 6); }, true},
    {"size_8192", [] { return text_bytes(8192, 6); }, true},
    {"size_8193", [] { return text_bytes(8193, 6); }, true},
    {"size_65487", [] { return text_bytes(65487, 8); }, true},
    {"size_65488", [] { return text_bytes(65488, 8); }, true},
    {"size_65489", [] { return text_bytes(65489, 8); }, true},
    {"nineteen_zero_lengths", [] { return spaced_values(30000); }, true},
    {"copies_far_apart", far_copies, true},
    {"random_then_its_copy",
     [] {
         Bytes r = random_bytes(8000, 9);
         return concat(r, r);
     },
     true},
    {"matches_at_window_edge",
     [] {
         Bytes r = random_bytes(8191, 10);
         return concat(concat(r, r), r);
     },
     true},
    {"mixed_many_windows",
     [] {
         Bytes out;
         for (uint32_t i = 0; i < 12; ++i)
             out = concat(out, i % 3 == 0   ? random_bytes(3000 + i * 997, i)
                               : i % 3 == 1 ? text_bytes(9000, i)
                                            : run_bytes(700 * i, static_cast<uint8_t>(i)));
         return out;
     },
     true},
    {"binary_of_this_test", [] { return read_file_bytes(QX_BIN_DIR "/test_compeng_encode"); }, true},
};

void check_round_trip(const Bytes& data, bool shrinks) {
    const EncodeRun run = encode(data);
    if (shrinks) {
        ASSERT_EQ(run.result, ENCODE_OK);
        EXPECT_LT(run.packed.size(), data.size());
    }
    if (run.result == ENCODE_OK) {
        const DecodeResult back = decode(run.packed, static_cast<int32_t>(data.size()));
        EXPECT_EQ(back.result, 0);
        EXPECT_TRUE(back.out == data)
            << "decoded " << back.out.size() << " of " << data.size() << " bytes differ";
    } else {
        // Not smaller: the stream is cut at the input's own size.
        EXPECT_EQ(run.result, ENCODE_NOT_SMALLER);
        EXPECT_EQ(run.packed.size(), data.size());
    }
}

class RoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(RoundTrip, DecodesToTheSameBytes) {
    const Bytes data = GetParam().make();
    for (int kind : SEARCH_KINDS) {
        SCOPED_TRACE(search_name(kind));
        SearchScope search(kind);
        check_round_trip(data, GetParam().shrinks);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, RoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

// A run of one byte is one literal, then matches of 256 bytes at distance 1
// (position value 0): at most one bit per match even in the first block, and
// none in the blocks that hold nothing but such matches.
TEST(RoundTripShape, LongRunCodesInAFewBytes) {
    const Bytes data = run_bytes(3 << 20, 0x5A);
    for (int kind : SEARCH_KINDS) {
        SCOPED_TRACE(search_name(kind));
        SearchScope search(kind);
        const EncodeRun run = encode(data);
        ASSERT_EQ(run.result, ENCODE_OK);
        EXPECT_LT(run.packed.size(), data.size() / 256 / 8);
        const DecodeResult back = decode(run.packed, static_cast<int32_t>(data.size()));
        EXPECT_EQ(back.result, 0);
        EXPECT_TRUE(back.out == data);
    }
}

// State from one job must not leak into the next.
TEST(RoundTripShape, SameInputSameStreamAfterOtherJobs) {
    const Bytes a = text_bytes(40000, 11);
    for (int kind : SEARCH_KINDS) {
        SCOPED_TRACE(search_name(kind));
        SearchScope search(kind);
        const Bytes first = encode(a).packed;
        encode(random_bytes(30000, 12));
        {
            SearchScope other(kind == LZ_SEARCH_TRIE ? LZ_SEARCH_CHAINS : LZ_SEARCH_TRIE);
            encode(run_bytes(50000, 1));
        }
        encode(text_bytes(70000, 13));
        EXPECT_TRUE(encode(a).packed == first);
    }
}

// The strongest level sets up for the bytes a job is said to hold at most:
// a short member gets the stream it got from a full set-up, and a job set up
// for fewer bytes than it is then given still codes them all.
TEST(RoundTripShape, OptimalSetUpForAKnownSizeCodesTheSame) {
    SearchScope search(LZ_SEARCH_OPTIMAL);
    const auto code = [](const Bytes& data, uint32_t bound) {
        TempStream in(data);
        TempStream out;
        COMPJOB params{in.get(), out.get(), static_cast<int32_t>(data.size()), 0, DICT_BITS, LH5_METHOD};
        Lh5Job job(run_coder_settings());
        job.huf_alloc_tables();
        job.lz_encode_alloc(LH5_METHOD, DICT_BITS, bound);
        job.lz_encode(&params);
        EXPECT_EQ(params.plain_size, static_cast<int32_t>(data.size()));
        return out.contents();
    };
    for (size_t n : {size_t{0}, size_t{1}, size_t{300}, size_t{20000}}) {
        SCOPED_TRACE(n);
        const Bytes data = text_bytes(n, 21);
        EXPECT_TRUE(code(data, static_cast<uint32_t>(n)) == code(data, UINT32_MAX));
    }
    for (uint32_t bound : {0u, 100u, 40000u}) {
        SCOPED_TRACE(bound);
        const Bytes data = concat(text_bytes(90000, 22), run_bytes(5000, 7));
        const Bytes packed = code(data, bound);
        const DecodeResult back = decode(packed, static_cast<int32_t>(data.size()));
        EXPECT_EQ(back.result, 0);
        EXPECT_TRUE(back.out == data);
    }
}

// The trie finds the longest match in the whole window; the chains try a
// bounded number of candidates, which costs only a little.
TEST(RoundTripShape, ChainsCostLittleOverTheTrie) {
    const Bytes data = concat(text_bytes(200000, 14), read_file_bytes(QX_BIN_DIR "/test_compeng_encode"));
    size_t size[2] = {};
    for (int kind : {LZ_SEARCH_CHAINS, LZ_SEARCH_TRIE}) {
        SearchScope search(kind);
        size[kind] = encode(data).packed.size();
    }
    EXPECT_LT(size[LZ_SEARCH_CHAINS], size[LZ_SEARCH_TRIE] + size[LZ_SEARCH_TRIE] / 50);
}

}  // namespace
