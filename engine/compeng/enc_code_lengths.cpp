// The code-length tables at the head of a block: the literal/length lengths
// run-length coded through the code-length code, and the short tables of the
// code-length and position codes.
#include "compeng/encoder.h"

namespace {

// Code-length symbols: 0 one zero length, 1 a run of 3..18 (4 bits follow),
// 2 a run of 20..531 (9 bits follow), 3..18 the lengths 1..16.
constexpr int RUN_ONE = 0;
constexpr int RUN_SHORT = 1;
constexpr int RUN_LONG = 2;
constexpr int RUN_SHORT_MIN = 3;
constexpr int RUN_SHORT_MAX = 18;
constexpr int RUN_LONG_MIN = 20;
constexpr int SHORT_RUN_BITS = 4;
constexpr int LENGTH_BITS = 3;    // lengths 0..6 take 3 bits, longer ones go on in unary
constexpr int ZERO_RUN_BITS = 2;  // counts 0..3

// Number of literal/length lengths sent: trailing zeros are left out.
int used_c_len(const uint8_t* p_len) {
    int n = LIT_SYMBOLS;
    while (n > 0 && p_len[n - 1] == 0) --n;
    return n;
}

// Walks the sent lengths as code-length symbols: emit(symbol) for each, and
// extra(bits, value) for the run counts that follow symbols 1 and 2.
template <typename Emit, typename Extra>
void walk_c_len(const uint8_t* p_len, Emit emit, Extra extra) {
    const int n = used_c_len(p_len);
    int i = 0;
    while (i < n) {
        const int k = p_len[i++];
        if (k != 0) {
            emit(k + 2);
            continue;
        }
        int run = 1;
        while (i < n && p_len[i] == 0) {
            ++i;
            ++run;
        }
        if (run < RUN_SHORT_MIN) {
            for (; run > 0; --run) emit(RUN_ONE);
        } else if (run <= RUN_SHORT_MAX) {
            emit(RUN_SHORT);
            extra(SHORT_RUN_BITS, run - RUN_SHORT_MIN);
        } else if (run < RUN_LONG_MIN) {
            // 19 fits neither run symbol: one single zero, then a run of 18.
            emit(RUN_ONE);
            emit(RUN_SHORT);
            extra(SHORT_RUN_BITS, RUN_SHORT_MAX - RUN_SHORT_MIN);
        } else {
            emit(RUN_LONG);
            extra(LIT_COUNT_BITS, run - RUN_LONG_MIN);
        }
    }
}

}  // namespace

void Lh5Job::huf_count_t_freq() {
    for (int i = 0; i < LEN_SYMBOLS; ++i) t_freq[i] = 0;
    walk_c_len(
        p_len, [this](int s) { ++t_freq[s]; }, [](int, int) {});
}

void Lh5Job::huf_write_c_len() {
    bits_put(LIT_COUNT_BITS, static_cast<uint16_t>(used_c_len(p_len)));
    walk_c_len(
        p_len, [this](int s) { bits_put_code(ppt_len[s], pt_code[s]); },
        [this](int bits, int value) { bits_put(bits, static_cast<uint16_t>(value)); });
}

void Lh5Job::huf_write_pt_len(int n, int nbit, int special) {
    while (n > 0 && ppt_len[n - 1] == 0) --n;
    bits_put(nbit, static_cast<uint16_t>(n));
    int i = 0;
    while (i < n) {
        const int k = ppt_len[i++];
        if (k < 7) {
            bits_put(LENGTH_BITS, static_cast<uint16_t>(k));
        } else {
            // k - 4 one bits and a closing zero: 7 is 1110, 16 is twelve ones and a zero.
            bits_put(k - 3, 0xFFFE);
        }
        if (i == special) {
            // Up to three zero lengths right after the special position go
            // as one 2-bit count.
            while (i < special + 3 && ppt_len[i] == 0) ++i;
            bits_put(ZERO_RUN_BITS, static_cast<uint16_t>(i - special));
        }
    }
}
