// Decoding of sound streams: literals, matches (overlapping, reaching before
// the data, across the window's end), single-symbol tables, block changes,
// and the cut of a final match at the member's size.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "archive/engine_init.h"
#include "compeng/compeng.h"
#include "compeng/decode/decode_support.h"
#include "compeng/lh5.h"
#include "compeng/method_table.h"
#include "core/engine.h"

namespace {

Bytes stream_of(const std::vector<std::vector<Sym>>& blocks) {
    BitSink sink;
    for (const auto& b : blocks) write_block(sink, b);
    return sink.finish();
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(Decoder, MatchesMeanWhatTheyShould) {
    struct Case {
        const char* what;
        std::vector<Sym> symbols;
    };
    const std::vector<Case> cases = {
        {"literals only", {lit('h'), lit('e'), lit('l'), lit('l'), lit('o')}},
        {"distance 1 repeats the last byte", {lit('x'), lit('y'), match(9, 1)}},
        {"overlap repeats the pattern", {lit('a'), lit('b'), lit('c'), match(256, 3)}},
        {"source before the data copies spaces", {match(4, 10), lit('!')}},
        {"source straddles the start", {lit('a'), lit('b'), match(5, 4)}},
        {"distance 2 (position 1, no extra bits)", {lit('q'), lit('r'), match(3, 2)}},
        {"longest match at the farthest distance", {lit('z'), match(256, 8192), match(3, 8192)}},
    };
    for (const Case& c : cases) {
        const Bytes expect = model(c.symbols);
        DecodeRun run = decode(stream_of({c.symbols}), static_cast<int32_t>(expect.size()));
        EXPECT_EQ(run.result, 0) << c.what << run.console;
        EXPECT_EQ(run.out, expect) << c.what;
    }
    EXPECT_EQ(model({lit('a'), lit('b'), match(5, 4)}), text("ab  ab "));
}

TEST(Decoder, SingleSymbolTablesTakeNoBits) {
    // Block of 1000 symbols; code-length, literal and position codes all
    // given as one symbol: the symbols themselves take no bits at all.
    BitSink sink;
    sink.put(16, 1000);
    sink.put(5, 0);
    sink.put(5, 0);
    sink.put(9, 0);
    sink.put(9, 'Q');
    sink.put(4, 0);
    sink.put(4, 0);
    const Bytes packed = sink.finish();
    ASSERT_EQ(packed.size(), 7u);
    DecodeRun run = decode(packed, 1000);
    EXPECT_EQ(run.result, 0) << run.console;
    EXPECT_EQ(run.out, Bytes(1000, 'Q'));

    // The same with a match symbol: every symbol a match of 256 at
    // distance 1 (position symbol 0), after the spaces before the data.
    BitSink m;
    m.put(16, 40);
    m.put(5, 0);
    m.put(5, 0);
    m.put(9, 0);
    m.put(9, 509);
    m.put(4, 0);
    m.put(4, 0);
    run = decode(m.finish(), 40 * 256);
    EXPECT_EQ(run.result, 0) << run.console;
    EXPECT_EQ(run.out, Bytes(40 * 256, ' '));
}

// A block may send a code of no lengths at all for an alphabet it never
// uses, as other LHA writers do: here a block of literals with a position
// code of three lengths, all 0. Only a block that reads a symbol through
// such a code fails.
TEST(Decoder, CodeOfNoLengthsIsAcceptedWhereTheBlockNeverUsesIt) {
    auto block = [](bool with_match) {
        BitSink s;
        s.put(16, with_match ? 3 : 2);
        // Code-length code: symbols 2 and 3, one bit each (lengths 0, 0, 1,
        // no zero run after the third, 1).
        s.put(5, 4), s.put(3, 0), s.put(3, 0), s.put(3, 1), s.put(2, 0), s.put(3, 1);
        // Literal/length lengths: a run of 65 zeros ('A' comes next), then
        // 1 and 1 ('A' and 'B'); with a match, 'B' gives way to symbol 256
        // after a second run.
        if (!with_match) {
            s.put(9, 67), s.put(1, 0), s.put(9, 65 - 20), s.put(1, 1), s.put(1, 1);
        } else {
            s.put(9, 257), s.put(1, 0), s.put(9, 65 - 20), s.put(1, 1), s.put(1, 0), s.put(9, 190 - 20),
                s.put(1, 1);
        }
        s.put(4, 3), s.put(3, 0), s.put(3, 0), s.put(3, 0);  // position code: no lengths
        s.put(1, 0), s.put(1, 1);                            // 'A', then 'B' (or the match)
        if (with_match) s.put(1, 0);
        return s.finish();
    };
    DecodeRun run = decode(block(false), 2);
    EXPECT_EQ(run.result, 0) << run.console;
    EXPECT_EQ(run.out, text("AB"));
    EXPECT_EQ(run.stderr_text, "");

    run = decode(block(true), 5);
    EXPECT_NE(run.result, 0);
    EXPECT_EQ(run.error, ERR_BAD_TAR);
    EXPECT_EQ(run.console, "qxeng: Decompression table bad: Bad tar file.\n");
    EXPECT_EQ(run.out, text("A")) << "only what was decoded before the match";
}

TEST(Decoder, FinalMatchIsCutAtThePlainSize) {
    const std::vector<Sym> symbols = {lit('a'), lit('b'), match(200, 2)};
    for (int32_t plain : {2, 3, 101, 201}) {
        DecodeRun run = decode(stream_of({symbols}), plain);
        EXPECT_EQ(run.result, 0) << plain;
        Bytes expect = model(symbols);
        expect.resize(static_cast<size_t>(plain));
        EXPECT_EQ(run.out, expect) << plain;
    }
}

TEST(Decoder, ZeroPlainBytesReadNothingAndWriteNothing) {
    DecodeRun run = decode({}, 0);
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(run.stderr_text, "");
}

TEST(Decoder, SeveralBlocksEachBringTheirOwnCodes) {
    std::vector<Sym> a, b, c;
    for (int i = 0; i < 300; ++i) a.push_back(lit(static_cast<uint8_t>('a' + i % 3)));
    for (int i = 0; i < 50; ++i) b.push_back(match(3 + i % 200, 1 + i * 7));
    c = {lit(0), lit(255), match(256, 1)};
    std::vector<Sym> all = a;
    all.insert(all.end(), b.begin(), b.end());
    all.insert(all.end(), c.begin(), c.end());
    const Bytes expect = model(all);
    DecodeRun run = decode(stream_of({a, b, c}), static_cast<int32_t>(expect.size()));
    EXPECT_EQ(run.result, 0) << run.console;
    EXPECT_EQ(run.out, expect);
}

// Round trips around the window size, with matches that cross the point
// where the window starts over and codes long enough to need the tree.
TEST(Decoder, RoundTripsAroundTheWindowSize) {
    std::mt19937 rng(5);
    for (size_t size : {1u, 8191u, 8192u, 8193u, 16384u, 3u * 8192u + 1u, 100000u}) {
        Bytes data(size);
        for (size_t i = 0; i < size; ++i) {
            // Skewed letters with repeats at distances near the window size.
            if (i > 8000 && rng() % 4 == 0)
                data[i] = data[i - 8000 + rng() % 100];
            else
                data[i] = static_cast<uint8_t>(std::geometric_distribution<int>(0.15)(rng) & 0xFF);
        }
        const Bytes packed = lh5_compress(data, 3000);
        DecodeRun run = decode(packed, static_cast<int32_t>(size));
        EXPECT_EQ(run.result, 0) << size << run.console;
        EXPECT_EQ(run.out == data, true) << size;
    }
}

// Whatever follows the member's bytes in the stream stays unread.
TEST(Decoder, ReadsNoByteBeyondThePackedSize) {
    Bytes data(30000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * i >> 5);
    Bytes packed = lh5_compress(data);
    const long length = static_cast<long>(packed.size());
    packed.insert(packed.end(), 5000, 0xA5);
    engine_init();
    TempStream in(packed);
    TempStream out;
    EXPECT_EQ(compeng_decode_member(in.get(), out.get(), static_cast<int32_t>(length), 30000), 0);
    EXPECT_EQ(std::ftell(in.get()), length);
    EXPECT_EQ(out.contents(), data);
}

TEST(Decoder, OnlyMethodFiveHasADecodeSet) {
    for (int method = 0; method <= 8; ++method)
        EXPECT_EQ(decode_set(method) != nullptr, method == 5) << method;
}

}  // namespace
