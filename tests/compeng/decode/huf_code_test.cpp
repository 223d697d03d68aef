// Code construction and decode tables: the codes built from frequencies are
// complete, limited to 16 bits and canonical, and the table builder accepts
// exactly the length sets that form one complete prefix code.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "compeng/decode/decode_support.h"
#include "compeng/lh5_job.h"

namespace {

// Inheriting from the job lets the tests use its tables and builders as their own members. gtest
// makes a new fixture object for each test, so SetUp runs for each of them.
struct Tables : ::testing::Test, Lh5Job {
    void SetUp() override { huf_alloc_tables(); }
    // Decodes code word `code` through the table built for nchar symbols.
    int lookup(const uint16_t* table, int tablebits, int nchar, uint16_t code) const {
        // The top tablebits bits index the table. An entry below nchar is the symbol; a larger one
        // is a tree node, from which the following bits choose right (1) or left (0). With 8 table
        // bits the mask starts at bit 7.
        int j = table[code >> (16 - tablebits)];
        for (uint16_t mask = static_cast<uint16_t>(1u << (15 - tablebits)); j >= nchar; mask >>= 1)
            j = (code & mask) ? p_right[j] : p_left[j];
        return j;
    }
};

// Adds up the code space in units of 1/65536, so a complete code gives 1 << 16: lengths 1, 2, 3, 3
// give 32768 + 16384 + 8192 + 8192. Lengths must not exceed 16.
uint32_t kraft(const uint8_t* len, int n) {
    uint32_t sum = 0;
    for (int i = 0; i < n; ++i)
        if (len[i]) sum += 1u << (16 - len[i]);
    return sum;
}

TEST_F(Tables, OneOrNoUsedSymbolGivesNoCode) {
    struct Case {
        int used;  // -1: none
    } cases[] = {{-1}, {0}, {7}, {509}};
    for (const Case& c : cases) {
        std::fill(c_freq, c_freq + NODE_ENTRIES, 0);
        if (c.used >= 0) c_freq[c.used] = 42;
        // Preset to a nonzero value, so that the 0 expected below must come from the builder.
        c_code[std::max(c.used, 0)] = 0xFFFF;
        EXPECT_EQ(huf_make_tree(LIT_SYMBOLS, c_freq, p_len, c_code), std::max(c.used, 0));
        EXPECT_EQ(c_code[std::max(c.used, 0)], 0);
        EXPECT_EQ(std::count(p_len, p_len + LIT_SYMBOLS, 0), LIT_SYMBOLS);
    }
}

TEST_F(Tables, DeepTreeIsLimitedToSixteenBitsAndStaysComplete) {
    // Fibonacci frequencies make a tree as deep as there are symbols.
    std::fill(c_freq, c_freq + NODE_ENTRIES, 0);
    uint16_t a = 1, b = 1;
    for (int s = 0; s < 24; ++s) {
        c_freq[s * 20] = a;
        // The cap holds from the eighteenth symbol on, which keeps the total at 18180, within 16
        // bits. An unlimited Huffman tree would still put the two rarest symbols 18 levels down,
        // so the limit has to act.
        uint16_t next = static_cast<uint16_t>(std::min(a + b, 2000));
        a = b;
        b = next;
    }
    testing::internal::CaptureStderr();
    int root = huf_make_tree(LIT_SYMBOLS, c_freq, p_len, c_code);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "17");
    EXPECT_GE(root, LIT_SYMBOLS);
    EXPECT_EQ(*std::max_element(p_len, p_len + LIT_SYMBOLS), 16);
    EXPECT_EQ(kraft(p_len, LIT_SYMBOLS), 1u << 16);
    // lookup needs this call first, as it fills both the table and the tree nodes for longer
    // codes.
    ASSERT_TRUE(huf_make_table(LIT_SYMBOLS, p_len, LIT_TABLE_BITS, c_table));
    for (int s = 0; s < LIT_SYMBOLS; ++s) {
        if (p_len[s]) {
            EXPECT_EQ(lookup(c_table, LIT_TABLE_BITS, LIT_SYMBOLS, c_code[s]), s) << s;
        }
    }
}

TEST_F(Tables, CodesAreCanonicalAndDecodeBack) {
    // Each row uses at least two symbols, so a real tree is expected. In the third, 1000 against
    // thirteen ones gives symbol 0 a one-bit code.
    const uint16_t freqs[][POS_SYMBOLS] = {
        {5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
        {1000, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {0, 0, 9, 0, 1, 0, 0, 300, 0, 0, 2, 0, 0, 3},
    };
    for (const auto& f : freqs) {
        std::copy(f, f + POS_SYMBOLS, p_freq);
        int root = huf_make_tree(POS_SYMBOLS, p_freq, ppt_len, pt_code);
        ASSERT_GE(root, POS_SYMBOLS);
        EXPECT_EQ(kraft(ppt_len, POS_SYMBOLS), 1u << 16);
        for (int s = 0; s < POS_SYMBOLS; ++s) EXPECT_EQ(ppt_len[s] != 0, f[s] != 0) << s;
        // Within one length, code words rise with the symbol number.
        for (int s = 0; s < POS_SYMBOLS; ++s) {
            for (int t = s + 1; t < POS_SYMBOLS; ++t) {
                if (ppt_len[s] && ppt_len[s] == ppt_len[t]) {
                    EXPECT_LT(pt_code[s], pt_code[t]);
                }
            }
        }
        ASSERT_TRUE(huf_make_table(POS_SYMBOLS, ppt_len, PT_TABLE_BITS, pttable));
        for (int s = 0; s < POS_SYMBOLS; ++s) {
            if (ppt_len[s]) {
                EXPECT_EQ(lookup(pttable, PT_TABLE_BITS, POS_SYMBOLS, pt_code[s]), s);
            }
        }
    }
}

TEST_F(Tables, LengthSetsThatAreNotOneCompleteCodeAreRefused) {
    struct Case {
        const char* what;
        // At most LEN_SYMBOLS entries, because they are copied into an array of that size.
        std::vector<uint8_t> lengths;  // of a 19-symbol alphabet, the rest 0
        bool good;
    } cases[] = {
        {"two codes of length 1", {1, 1}, true},
        {"lengths 1, 2, 3, 3", {1, 2, 3, 3}, true},
        {"codes of 16 bits below an 8-bit table",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 16},
         true},
        {"a single code of length 1", {1}, false},
        {"space left unused", {1, 2, 3}, false},
        {"over-full by one code", {1, 1, 1}, false},
        {"four codes of length 1 (wraps in 16 bits)", {1, 1, 1, 1}, false},
        {"every length 0 (no code: fails only where used)", {}, true},
        {"a length of 17", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 17}, false},
    };
    // The sum alone can't refuse the last case: lengths 1 to 16 take 65535 units and two codes of
    // 17 would take the one left. It is the length beyond 16 that must be caught.
    for (const Case& c : cases) {
        uint8_t len[LEN_SYMBOLS] = {};
        std::copy(c.lengths.begin(), c.lengths.end(), len);
        // 0xEEEE is far above the bound checked below, so an entry the builder leaves untouched
        // shows up, even after a refusal.
        std::fill(pttable, pttable + PT_TABLE_ENTRIES, 0xEEEE);
        testing::internal::CaptureStderr();
        const bool built = huf_make_table(LEN_SYMBOLS, len, PT_TABLE_BITS, pttable);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(built, c.good) << c.what;
        EXPECT_EQ(err.find("Decompression table bad.") != std::string::npos, !c.good) << c.what << err;
        // Built or not, every entry leads to a symbol or a node of the tree.
        for (int i = 0; i < PT_TABLE_ENTRIES; ++i) EXPECT_LT(pttable[i], 2 * LEN_SYMBOLS - 1) << c.what;
    }
}

}  // namespace
