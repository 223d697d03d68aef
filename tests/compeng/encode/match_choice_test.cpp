// Which symbols the searches choose, read back from their streams: the trie
// sends the longest match in the window, with one byte of lookahead; both
// searches stay inside the window and the input.
#include <gtest/gtest.h>

#include <string>

#include "compeng/encode/encode_support.h"
#include "compeng/encoder.h"

namespace {

struct Longest {
    int length = 0;
    int distance = 0;  // the nearest source of that length
};
// The trie's newest-position bookkeeping is deferred (only what removing a
// position needs is brought up to date), so its source is a recent one of
// the longest, not always the nearest: only the length is compared.

// Brute force over the window: distances 1 .. window - 1, lengths up to 256
// and never past the end.
Longest longest_at(const Bytes& data, size_t pos, int window) {
    Longest best;
    const size_t limit = std::min<size_t>(MAX_MATCH, data.size() - pos);
    for (int d = 1; d < window && static_cast<size_t>(d) <= pos; ++d) {
        size_t len = 0;
        while (len < limit && data[pos + len] == data[pos - d + len]) ++len;
        if (static_cast<int>(len) > best.length) best = {static_cast<int>(len), d};
    }
    return best;
}

std::vector<Sym> symbols_of(const Bytes& data) {
    const EncodeRun run = encode(data);
    EXPECT_EQ(run.result, ENCODE_OK);
    return parse_stream(run.packed, static_cast<int32_t>(data.size()));
}

// Small inputs with many repeats of many lengths, and a window move.
Bytes patterned(size_t n, uint32_t seed) {
    Bytes text = text_bytes(n, seed);
    const Bytes noise = random_bytes(n, seed + 1);
    for (size_t i = 0; i < n; ++i)
        if (noise[i] < 24) text[i] = noise[i];
    return text;
}

TEST(MatchChoice, TrieSendsTheLongestMatch) {
    SearchScope search(LZ_SEARCH_TRIE);
    for (const Bytes& data : {patterned(3000, 1), patterned(9000, 2), text_bytes(2500, 3)}) {
        const std::vector<Sym> symbols = symbols_of(data);
        size_t pos = 0;
        for (const Sym& s : symbols) {
            const Longest here = longest_at(data, pos, DICT_SIZE);
            if (s.c >= 256) {
                ASSERT_EQ(s.c - 253, here.length) << "at " << pos;
                ASSERT_GE(s.pos + 1, here.distance) << "at " << pos;
                pos += static_cast<size_t>(here.length);
            } else {
                // A literal: no match here, or a longer one a byte on.
                ASSERT_TRUE(here.length < MIN_MATCH ||
                            longest_at(data, pos + 1, DICT_SIZE).length > here.length)
                    << "at " << pos;
                ++pos;
            }
        }
        EXPECT_EQ(pos, data.size());
    }
}

// Every match of either search is real, inside the window and the input.
TEST(MatchChoice, MatchesStayInsideWindowAndInput) {
    for (int kind : SEARCH_KINDS) {
        SCOPED_TRACE(search_name(kind));
        SearchScope search(kind);
        for (int dict_bits : {13, 12}) {
            const Bytes data = patterned(40000, 4);
            int method = 0;
            const EncodeRun run = encode_with_window(data, dict_bits, &method);
            ASSERT_EQ(run.result, ENCODE_OK);
            size_t pos = 0;
            for (const Sym& s : parse_stream(run.packed, static_cast<int32_t>(data.size()))) {
                if (s.c < 256) {
                    ASSERT_EQ(s.c, data[pos]);
                    ++pos;
                    continue;
                }
                const size_t len = s.c - 253u;
                const size_t distance = s.pos + 1u;
                ASSERT_LT(distance, size_t{1} << dict_bits) << "at " << pos;
                ASSERT_LE(distance, pos) << "at " << pos;
                ASSERT_LE(pos + len, data.size());
                for (size_t k = 0; k < len; ++k) ASSERT_EQ(data[pos + k], data[pos + k - distance]);
                pos += len;
            }
            EXPECT_EQ(pos, data.size());
        }
    }
}

TEST(MatchChoice, ShortInputsAreLiterals) {
    for (int kind : SEARCH_KINDS) {
        SearchScope search(kind);
        // Sent as literals only, and therefore never smaller than the input.
        for (const Bytes& data : {Bytes{'a'}, Bytes{'a', 'a'}, Bytes{'a', 'b'}}) {
            EncodeRun run = encode(data, 1000);  // room for the whole stream
            EXPECT_EQ(run.result, ENCODE_SHORT_INPUT);
            for (const Sym& s : parse_stream(run.packed, static_cast<int32_t>(data.size())))
                EXPECT_LT(s.c, 256) << search_name(kind);
        }
    }
}

// One literal, then matches of 256 bytes at distance 1 (position value 0).
TEST(MatchChoice, RunOfOneByte) {
    for (int kind : SEARCH_KINDS) {
        SCOPED_TRACE(search_name(kind));
        SearchScope search(kind);
        const Bytes data = run_bytes(1 + 256 * 40, 'r');
        const std::vector<Sym> symbols = symbols_of(data);
        ASSERT_EQ(symbols.size(), 41u);
        EXPECT_EQ(symbols[0].c, 'r');
        for (size_t i = 1; i < symbols.size(); ++i) {
            EXPECT_EQ(symbols[i].c, 509);
            EXPECT_EQ(symbols[i].pos, 0);
        }
    }
}

}  // namespace
