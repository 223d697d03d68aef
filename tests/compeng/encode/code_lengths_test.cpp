// The code-length tables of a block header, bit for bit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compeng/encode/encode_support.h"
#include "compeng/encoder.h"

namespace {

// Expected output is a count in nbit bits, then the lengths up to the last nonzero one.
struct PtLenCase {
    const char* name;
    std::vector<uint8_t> lengths;
    // special is the index before which a two-bit count of zero lengths is written, so 3 puts it
    // right after the third length; -1 leaves it out.
    int n, nbit, special;
    const char* bits;
};

// A length up to 6 takes three plain bits; from 7 on it is length - 4 ones and a closing zero. The
// two-bit field holds at most three zeros: with eight lengths and four zeros in the middle, 11
// stands for three of them and the fourth follows as 000.
const PtLenCase kPtLen[] = {
    {"length_7_is_1110",
     {7},
     14,
     4,
     -1,
     "0001"
     "1110"},
    {"length_16_is_twelve_ones_and_a_zero",
     {16},
     14,
     4,
     -1,
     "0001"
     "1111111111110"},
    {"lengths_up_to_6_take_3_bits",
     {0, 1, 6},
     14,
     4,
     -1,
     "0011"
     "000"
     "001"
     "110"},
    {"trailing_zeros_are_not_sent",
     {3, 0, 0, 0},
     14,
     4,
     -1,
     "0001"
     "011"},
    {"no_zeros_after_the_third",
     {2, 2, 2, 2},
     19,
     5,
     3,
     "00100"
     "010"
     "010"
     "010"
     "00"
     "010"},
    {"two_zeros_after_the_third",
     {1, 2, 3, 0, 0, 4},
     19,
     5,
     3,
     "00110"
     "001"
     "010"
     "011"
     "10"
     "100"},
    {"three_zeros_after_the_third",
     {2, 2, 2, 0, 0, 0, 2},
     19,
     5,
     3,
     "00111"
     "010"
     "010"
     "010"
     "11"
     "010"},
    {"fourth_zero_is_sent_as_a_length",
     {2, 2, 2, 0, 0, 0, 0, 2},
     19,
     5,
     3,
     "01000"
     "010"
     "010"
     "010"
     "11"
     "000"
     "010"},
    {"only_three_lengths",
     {1, 2, 2},
     19,
     5,
     3,
     "00011"
     "001"
     "010"
     "010"
     "11"},
};

class PtLen : public ::testing::TestWithParam<PtLenCase>, public TestJob {};

TEST_P(PtLen, WritesTheLayout) {
    const PtLenCase& c = GetParam();
    const std::string bits = capture_bits([&] {
        // Entries past the case's own lengths must be zero: in only_three_lengths the field 11
        // counts three zeros beyond the last length sent.
        for (int i = 0; i < PT_LEN_ENTRIES; ++i) ppt_len[i] = 0;
        for (size_t i = 0; i < c.lengths.size(); ++i) ppt_len[i] = c.lengths[i];
        huf_write_pt_len(c.n, c.nbit, c.special);
    });
    EXPECT_EQ(bits, c.bits);
}

INSTANTIATE_TEST_SUITE_P(Cases, PtLen, ::testing::ValuesIn(kPtLen),
                         [](const ::testing::TestParamInfo<PtLenCase>& c) {
                             return std::string(c.param.name);
                         });

// Literal/length lengths 5, then a run of zeros, then 5 again.
struct RunCase {
    int run;
    // Symbol 0 is a single zero, 1 is 3 to 18 zeros with run - 3 in four bits, 2 is 20 or more
    // with run - 20 in nine bits. A run of 19 fits neither and splits into one zero and 18; 300
    // leaves 280, written 100011000.
    int t0, t1, t2;    // expected counts of the run symbols
    const char* bits;  // the run as written, with code-length code word = symbol in 5 bits
};

const RunCase kRuns[] = {
    {1, 1, 0, 0, "00000"},
    {2, 2, 0, 0,
     "00000"
     "00000"},
    {3, 0, 1, 0,
     "00001"
     "0000"},
    {18, 0, 1, 0,
     "00001"
     "1111"},
    {19, 1, 1, 0,
     "00000"
     "00001"
     "1111"},
    {20, 0, 0, 1,
     "00010"
     "000000000"},
    {300, 0, 0, 1,
     "00010"
     "100011000"},
};

struct CodeLengths : ::testing::Test, TestJob {
    void set_lengths(int run) {
        for (int i = 0; i < LIT_SYMBOLS; ++i) p_len[i] = 0;
        p_len[0] = 5;
        // Exactly run zeros lie between the two fives, so run + 1 must stay below LIT_SYMBOLS.
        p_len[run + 1] = 5;
    }
};

TEST_F(CodeLengths, ZeroRunsAreCounted) {
    for (const RunCase& c : kRuns) {
        set_lengths(c.run);
        // One job serves all the cases, so the exact counts hold only if this call starts them
        // afresh.
        huf_count_t_freq();
        EXPECT_EQ(t_freq[0], c.t0) << c.run;
        EXPECT_EQ(t_freq[1], c.t1) << c.run;
        EXPECT_EQ(t_freq[2], c.t2) << c.run;
        EXPECT_EQ(t_freq[7], 2) << c.run;  // length 5 is symbol 7
        int others = 0;
        for (int s = 3; s < LEN_SYMBOLS; ++s) others += s == 7 ? 0 : t_freq[s];
        EXPECT_EQ(others, 0) << c.run;
    }
}

TEST_F(CodeLengths, ZeroRunsAreWritten) {
    for (const RunCase& c : kRuns) {
        const std::string bits = capture_bits([&] {
            set_lengths(c.run);
            // A code-length code whose word for symbol s is s in 5 bits.
            for (int s = 0; s < LEN_SYMBOLS; ++s) {
                ppt_len[s] = 5;
                // Code words sit at the top of the 16 bits: symbol 7 becomes 0x3800, whose first
                // five bits are 00111.
                pt_code[s] = static_cast<uint16_t>(s << 11);
            }
            huf_write_c_len();
        });
        std::string count;
        // Nine bits give the number of lengths up to the last nonzero one, the run plus both
        // fives: 302 for a run of 300.
        for (int i = 8; i >= 0; --i) count += (((c.run + 2) >> i) & 1) ? '1' : '0';
        EXPECT_EQ(bits, count + "00111" + c.bits + "00111") << c.run;
    }
}

// Zeros at the end of the alphabet are left out, not sent as a run.
TEST_F(CodeLengths, TrailingZerosAreLeftOut) {
    for (int i = 0; i < LIT_SYMBOLS; ++i) p_len[i] = 0;
    p_len[0] = 1;
    p_len[1] = 1;
    huf_count_t_freq();
    int total = 0;
    for (int s = 0; s < LEN_SYMBOLS; ++s) total += t_freq[s];
    EXPECT_EQ(total, 2);
    // Length 1 counts as symbol 3; with a total of 2, no zero-run symbol was counted.
    EXPECT_EQ(t_freq[3], 2);
}

}  // namespace
