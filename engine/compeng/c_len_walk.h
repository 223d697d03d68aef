// How a block sends its code lengths: the literal/length lengths as
// code-length symbols, with runs of zero lengths folded into counts, and the
// short tables of the code-length and position codes. The writer sends them,
// the block cost estimate counts them; both walk them here.
#pragma once

#include <cstdint>

#include "compeng/lh5.h"

namespace c_len_walk {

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
inline int used_c_len(const uint8_t* p_len) {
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

// Walks a short table (the code-length or position code's lengths) as
// huf_write_pt_len sends it: put(bits, value) for its count of nbit bits,
// then for each length, and after `special` lengths (-1: never) the 2-bit
// count of up to three zero lengths that follow.
template <typename Put>
void walk_pt_len(const uint8_t* len, int n, int nbit, int special, Put put) {
    while (n > 0 && len[n - 1] == 0) --n;
    put(nbit, n);
    int i = 0;
    while (i < n) {
        const int k = len[i++];
        if (k < 7)
            put(LENGTH_BITS, k);
        else
            put(k - 3, 0xFFFE);  // k - 4 one bits and a closing zero: 7 is 1110, 16 is twelve ones and a zero
        if (i == special) {
            while (i < special + 3 && len[i] == 0) ++i;
            put(ZERO_RUN_BITS, i - special);
        }
    }
}

}  // namespace c_len_walk
