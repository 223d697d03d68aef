// The decoder's lookup tables and its fast stretch: every code of a complete
// set of lengths, up to 16 bits and through the deepest subtables, finds its
// symbol and length; streams whose codes need the subtables, whose blocks
// hold 65536, 1 or 2 symbols, or whose member ends anywhere in the last
// matches decode as their symbols say.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "compeng/decode/decode_support.h"
#include "compeng/decode_tables.h"
#include "compeng/lh5_job.h"

namespace {

// The canonical code words of the lengths, left-aligned in 16 bits: by
// length, then by symbol, shorter codes first.
std::vector<uint32_t> canonical(const std::vector<uint8_t>& len) {
    std::vector<uint32_t> code(len.size());
    uint32_t next = 0;
    for (int l = 1; l <= MAX_CODE_BITS; ++l) {
        for (size_t s = 0; s < len.size(); ++s) {
            if (len[s] != l) continue;
            code[s] = next;
            next += 1u << (MAX_CODE_BITS - l);
        }
    }
    return code;
}

// The entry a 16-bit window finds.
uint32_t find(const uint32_t* table, int bits, uint32_t window) {
    uint32_t e = table[window >> (16 - bits)];
    if (e >= ENTRY_SUBTABLE) {
        const uint32_t depth = e & ENTRY_BITS_MASK;
        e = table[(e >> 8 & 0xFFFF) + (((window << bits) & 0xFFFF) >> (16 - depth))];
    }
    return e;
}

// Every window finds the symbol whose code begins it, with that code's
// length and meaning.
void expect_table_decodes(const std::vector<uint8_t>& len, const uint32_t* table, int bits,
                          uint32_t (*meaning)(int), const char* what) {
    const std::vector<uint32_t> code = canonical(len);
    // Which symbol each window starts with.
    std::vector<int> owner(1 << 16, -1);
    for (size_t s = 0; s < len.size(); ++s)
        if (len[s])
            for (uint32_t w = code[s]; w < code[s] + (1u << (16 - len[s])); ++w)
                owner[w] = static_cast<int>(s);
    for (uint32_t w = 0; w < (1u << 16); ++w) {
        ASSERT_GE(owner[w], 0) << what << ": the lengths are not complete";
        const int s = owner[w];
        ASSERT_EQ(find(table, bits, w), meaning(s) | len[s]) << what << ", window " << w << ", symbol " << s;
    }
}

// Lengths of a complete code with as many subtables of the greatest depth
// as the alphabet allows (each needs six codes: 12, 13, 14, 15, 16, 16), the
// rest of the first level filled by short codes: the most subtable entries
// a literal/length code can need.
std::vector<uint8_t> most_subtables() {
    constexpr int groups = 83;
    std::vector<uint8_t> len;
    for (int g = 0; g < groups; ++g)
        for (int l : {12, 13, 14, 15, 16, 16}) len.push_back(static_cast<uint8_t>(l));
    // The first-level entries left, as codes of at most 11 bits.
    std::vector<int> rest;
    const int free_entries = (1 << LIT_LOOKUP_BITS) - groups;
    for (int b = LIT_LOOKUP_BITS; b >= 0; --b)
        if (free_entries & (1 << b)) rest.push_back(LIT_LOOKUP_BITS - b);
    // Split codes until every symbol has one.
    while (len.size() + rest.size() < static_cast<size_t>(LIT_SYMBOLS)) {
        auto shortest = std::min_element(rest.begin(), rest.end());
        const int l = *shortest + 1;
        *shortest = l;
        rest.push_back(l);
    }
    for (int l : rest) len.push_back(static_cast<uint8_t>(l));
    std::shuffle(len.begin(), len.end(), std::mt19937(5));
    return len;
}

// Lengths from huf_make_tree over the given frequencies.
std::vector<uint8_t> lengths_of(Lh5Job& job, int n, const std::vector<uint16_t>& freq) {
    std::fill(job.c_freq, job.c_freq + NODE_ENTRIES, 0);
    std::copy(freq.begin(), freq.end(), job.c_freq);
    testing::internal::CaptureStderr();  // "17" when the tree is cut to 16 levels
    job.huf_make_tree(n, job.c_freq, job.p_len, job.c_code);
    testing::internal::GetCapturedStderr();
    return std::vector<uint8_t>(job.p_len, job.p_len + n);
}

std::vector<uint16_t> fibonacci(int n, int used, int step) {
    std::vector<uint16_t> f(static_cast<size_t>(n), 0);
    uint16_t a = 1, b = 1;
    for (int i = 0; i < used; ++i) {
        f[static_cast<size_t>(i * step % n)] = a;
        const uint16_t next = static_cast<uint16_t>(std::min(a + b, 30000));
        a = b;
        b = next;
    }
    return f;
}

TEST(LookupTables, EveryCodeFindsItsSymbolAndLength) {
    Lh5Job job;
    job.huf_alloc_tables();
    DecodeTables t;
    struct Case {
        const char* what;
        std::vector<uint8_t> len;
    };
    std::vector<uint8_t> stairs(LIT_SYMBOLS, 0);
    for (int l = 1; l <= 16; ++l) stairs[static_cast<size_t>(l * 29)] = static_cast<uint8_t>(l);
    stairs[500] = 16;
    std::mt19937 rng(3);
    std::vector<uint16_t> random_freq(LIT_SYMBOLS);
    for (auto& f : random_freq) f = static_cast<uint16_t>(rng() % 3 ? rng() % 2000 : 0);
    const std::vector<Case> cases = {
        {"one code of every length, two of 16", stairs},
        {"the most subtables", most_subtables()},
        {"deep tree cut to 16 bits", lengths_of(job, LIT_SYMBOLS, fibonacci(LIT_SYMBOLS, 40, 13))},
        {"random frequencies", lengths_of(job, LIT_SYMBOLS, random_freq)},
        {"two symbols", lengths_of(job, LIT_SYMBOLS, {0, 5, 0, 0, 9})},
    };
    for (const Case& c : cases) {
        CodeLengths lengths;
        collect_lengths(lengths, c.len.data(), LIT_SYMBOLS);
        ASSERT_EQ(build_lit_lookup(t, lengths), CodeShape::COMPLETE) << c.what;
        EXPECT_FALSE(t.lit_missing);
        expect_table_decodes(c.len, t.lit, LIT_LOOKUP_BITS, lit_entry, c.what);
    }

    const std::vector<Case> pos_cases = {
        {"position code of 1 to 13 bits", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 13}},
        {"position code cut to 16 bits", lengths_of(job, POS_SYMBOLS, fibonacci(POS_SYMBOLS, 14, 5))},
        {"short position codes, some unused", {3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 0, 0, 0, 0}},
    };
    for (const Case& c : pos_cases) {
        ASSERT_EQ(build_pos_lookup(t, c.len.data()), CodeShape::COMPLETE) << c.what;
        expect_table_decodes(c.len, t.pos, POS_LOOKUP_BITS, pos_entry, c.what);
    }
}

TEST(LookupTables, LengthsThatAreNoCodeAreToldApart) {
    DecodeTables t;
    struct Case {
        const char* what;
        std::vector<uint8_t> len;
        CodeShape shape;
    } cases[] = {
        {"all zero", std::vector<uint8_t>(POS_SYMBOLS, 0), CodeShape::EMPTY},
        {"one code of 1 bit", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, CodeShape::BAD},
        {"over-full", {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, CodeShape::BAD},
        {"a length of 17", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17}, CodeShape::BAD},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(build_pos_lookup(t, c.len.data()), c.shape) << c.what;
        EXPECT_TRUE(t.pos_missing) << c.what;
    }
}

// Symbols whose frequencies halve from one to the next, so that the rarest
// literals and positions get codes of 16 and 14 bits: literal i appears
// 2^i times (two of them once), position class j 2^j times.
std::vector<Sym> skewed_symbols() {
    std::vector<Sym> pool;
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < (i == 0 ? 1 : 1 << (i - 1)); ++k)
            pool.push_back(lit(static_cast<uint8_t>('A' + i)));
    for (int j = 0; j < POS_SYMBOLS; ++j) {
        for (int k = 0; k < (1 << j); ++k) {
            // Class j: distances 2^(j-1)+1 up to 2^j.
            const int distance = j == 0 ? 1 : (1 << (j - 1)) + 1 + (j > 1 ? k % (1 << (j - 1)) : 0);
            pool.push_back(match(3 + k % 5, distance));
        }
    }
    std::shuffle(pool.begin(), pool.end(), std::mt19937(9));
    return pool;
}

int pos_class(uint16_t p) {
    int k = 0;
    for (; p; p >>= 1) ++k;
    return k;
}

TEST(LookupTables, StreamsOfLongCodesDecode) {
    const std::vector<Sym> symbols = skewed_symbols();
    // The codes the block writer will build reach past both first levels.
    Lh5Job job;
    job.huf_alloc_tables();
    std::vector<uint16_t> lit_freq(LIT_SYMBOLS), pos_freq(POS_SYMBOLS);
    for (const Sym& s : symbols) {
        ++lit_freq[s.c];
        if (s.c >= 256) ++pos_freq[static_cast<size_t>(pos_class(s.pos))];
    }
    const std::vector<uint8_t> lit_len = lengths_of(job, LIT_SYMBOLS, lit_freq);
    const std::vector<uint8_t> pos_len = lengths_of(job, POS_SYMBOLS, pos_freq);
    EXPECT_EQ(*std::max_element(lit_len.begin(), lit_len.end()), 16);
    EXPECT_GT(*std::max_element(pos_len.begin(), pos_len.end()), POS_LOOKUP_BITS);

    BitSink sink;
    write_block(sink, symbols);
    const Bytes packed = sink.finish();
    const Bytes expect = model(symbols);
    DecodeRun run = decode(packed, static_cast<int32_t>(expect.size()));
    ASSERT_EQ(run.result, 0) << run.console;
    EXPECT_TRUE(run.out == expect);
}

TEST(LookupTables, BlocksOfAnySizeDecode) {
    std::mt19937 rng(17);
    Bytes data;
    const char* words[] = {"lookup ", "table ", "decode ", "stretch ", "match ", "\n", "literal "};
    while (data.size() < 300000) {
        const char* w = words[rng() % 7];
        data.insert(data.end(), w, w + std::char_traits<char>::length(w));
        if (rng() % 5 == 0) data.push_back(static_cast<uint8_t>(rng()));
    }
    // Blocks of 1, 2 and 3 symbols leave the fast stretch no room; 65536
    // symbols are sent as a count of 0.
    for (size_t block : {1u, 2u, 3u, 1000u, 65536u}) {
        const Bytes packed = lh5_compress(data, block);
        DecodeRun run = decode(packed, static_cast<int32_t>(data.size()));
        ASSERT_EQ(run.result, 0) << block << run.console;
        EXPECT_TRUE(run.out == data) << block;
    }
}

TEST(LookupTables, MemberEndsAnywhereInTheLastMatches) {
    Bytes data;
    for (int i = 0; i < 3000; ++i) {
        const std::string line = "line " + std::to_string(i % 97) + " of the member\n";
        data.insert(data.end(), line.begin(), line.end());
    }
    const Bytes packed = lh5_compress(data);
    // A shorter plain size cuts the stream's last symbols: the bytes are a
    // prefix of the whole.
    for (size_t cut = data.size() - 600; cut <= data.size(); ++cut) {
        DecodeRun run = decode(packed, static_cast<int32_t>(cut));
        ASSERT_EQ(run.result, 0) << cut;
        ASSERT_TRUE(std::equal(run.out.begin(), run.out.end(), data.begin()) && run.out.size() == cut) << cut;
    }
}

}  // namespace

namespace {

// A block header may end anywhere relative to the reader's chunks, also in
// a chunk's last bytes, where the reader refills byte by byte: blocks of
// one-bit literals of every length up to a chunk and a little more put the
// next header at every bit position around the chunk's end, and a fast
// stretch follows it.
TEST(LookupTables, HeadersAtEveryBitAroundAChunkEnd) {
    const int first = BIT_CHUNK * 8 - 400;
    for (int extra = 0; extra < 480; ++extra) {
        std::vector<Sym> head;
        for (int i = 0; i < first + extra; ++i) head.push_back(lit(i % 3 == 0 ? 'b' : 'a'));
        std::vector<Sym> tail;
        for (int i = 0; i < 3000; ++i)
            tail.push_back(i % 7 == 0 ? match(5 + i % 11, 1 + i % 300)
                                      : lit(static_cast<uint8_t>('c' + i % 5)));
        BitSink sink;
        for (size_t at = 0; at < head.size(); at += 60000)
            write_block(
                sink, std::vector<Sym>(head.begin() + static_cast<long>(at),
                                       head.begin() + static_cast<long>(std::min(head.size(), at + 60000))));
        write_block(sink, tail);
        std::vector<Sym> all = head;
        all.insert(all.end(), tail.begin(), tail.end());
        const Bytes expect = model(all);
        DecodeRun run = decode(sink.finish(), static_cast<int32_t>(expect.size()));
        ASSERT_EQ(run.result, 0) << extra;
        ASSERT_TRUE(run.out == expect) << extra;
    }
}

}  // namespace
