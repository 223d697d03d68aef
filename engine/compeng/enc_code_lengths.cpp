// The code-length tables at the head of a block: the literal/length lengths
// run-length coded through the code-length code, and the short tables of the
// code-length and position codes.
#include "compeng/c_len_walk.h"
#include "compeng/encoder.h"

void Lh5Job::huf_count_t_freq() {
    for (int i = 0; i < LEN_SYMBOLS; ++i) t_freq[i] = 0;
    c_len_walk::walk_c_len(
        p_len, [this](int s) { ++t_freq[s]; }, [](int, int) {});
}

void Lh5Job::huf_write_c_len() {
    bits_put(LIT_COUNT_BITS, static_cast<uint16_t>(c_len_walk::used_c_len(p_len)));
    c_len_walk::walk_c_len(
        p_len, [this](int s) { bits_put_code(ppt_len[s], pt_code[s]); },
        [this](int bits, int value) { bits_put(bits, static_cast<uint16_t>(value)); });
}

void Lh5Job::huf_write_pt_len(int n, int nbit, int special) {
    c_len_walk::walk_pt_len(ppt_len, n, nbit, special,
                            [this](int bits, int value) { bits_put(bits, static_cast<uint16_t>(value)); });
}
