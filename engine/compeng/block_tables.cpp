// A block's three code-length tables.
#include "compeng/decode_tables.h"
#include "compeng/decoder.h"
#include "compeng/lh5_job.h"

namespace {

bool bad_lengths(Lh5Job& job) {
    int& decode_fault = job.decode_fault;
    if (decode_fault == DECODE_OK) decode_fault = DECODE_BAD_TABLE;
    compeng_error("Decompression table bad.\n", "");
    return false;
}

}  // namespace

bool Lh5Job::huf_read_pt_len(int nn, int nbit, int special) {
    const int n = bits_get(nbit);
    if (n == 0) {
        // One symbol that takes no bits at all.
        const int c = bits_get(nbit);
        if (c >= nn) return bad_lengths(*this);
        for (int i = 0; i < nn; ++i) ppt_len[i] = 0;
        if (nn == POS_SYMBOLS) {
            single_pos_lookup(*decode_tables, c);
        } else {
            for (int i = 0; i < PT_TABLE_ENTRIES; ++i) pttable[i] = static_cast<uint16_t>(c);
        }
        return true;
    }
    // n < 32 and the zero run adds at most 3 more: well inside ppt_len.
    int i = 0;
    while (i < n) {
        int c = bit_window() >> 13;
        if (c == 7) {
            // Lengths of 7 and more go on in unary: one more per 1 bit.
            for (uint16_t mask = 1u << 12; mask != 0 && (bit_window() & mask); mask >>= 1) ++c;
        }
        if (c > MAX_CODE_BITS) return bad_lengths(*this);
        bits_fill(c < 7 ? 3 : c - 3);
        ppt_len[i++] = static_cast<uint8_t>(c);
        if (i == special) {
            for (int z = bits_get(2); z > 0; --z) ppt_len[i++] = 0;
        }
    }
    while (i < nn) ppt_len[i++] = 0;
    // The position code goes into the decoder's own table; the code-length
    // code serves only the lengths that follow it.
    if (nn == POS_SYMBOLS) {
        if (build_pos_lookup(*decode_tables, ppt_len) == CodeShape::BAD) return bad_lengths(*this);
        return true;
    }
    if (!huf_make_table(nn, ppt_len, PT_TABLE_BITS, pttable)) {
        decode_fault = DECODE_BAD_TABLE;
        return false;
    }
    return true;
}

bool Lh5Job::huf_read_c_len() {
    const int n = bits_get(LIT_COUNT_BITS);
    if (n == 0) {
        const int c = bits_get(LIT_COUNT_BITS);
        if (c >= LIT_SYMBOLS) return bad_lengths(*this);
        for (int i = 0; i < LIT_SYMBOLS; ++i) p_len[i] = 0;
        single_lit_lookup(*decode_tables, c);
        return true;
    }
    if (n > LIT_SYMBOLS) return bad_lengths(*this);
    // The reader's state and the tables in locals: every length stored
    // would otherwise make the compiler load them all again.
    BitInput& in = bit_input;
    uint64_t bits = in.bits;
    int count = in.count;
    const uint16_t* const table = pttable;
    const uint16_t* const left = p_left;
    const uint16_t* const right = p_right;
    const uint8_t* const code_len = ppt_len;
    uint8_t* const len = p_len;
    // Consumes k (0 to 16) bits, topping the buffer up below 16 as
    // bits_fill does; returns them.
    auto take = [&](int k) {
        const uint32_t v = k ? static_cast<uint32_t>(bits >> (64 - k)) : 0;
        bits <<= k;
        count -= k;
        if (count < 16) {
            in.bits = bits;
            in.count = count;
            bits_refill();
            bits = in.bits;
            count = in.count;
        }
        return static_cast<int>(v);
    };
    CodeLengths lengths;
    lengths.lengths = len;
    bool sound = true;
    int i = 0;
    while (i < n) {
        const uint32_t window = static_cast<uint32_t>(bits >> 48);
        int c = table[window >> (16 - PT_TABLE_BITS)];
        if (c >= LEN_SYMBOLS) {
            uint32_t mask = 1u << (15 - PT_TABLE_BITS);
            while (c >= LEN_SYMBOLS && mask != 0) {
                c = (window & mask) ? right[c] : left[c];
                mask >>= 1;
            }
            if (c >= LEN_SYMBOLS) {
                sound = false;
                break;
            }
        }
        take(code_len[c]);
        if (c > 2) {
            lengths.add(i, c - 2);
            len[i++] = static_cast<uint8_t>(c - 2);
            continue;
        }
        int run = c == 0 ? 1 : c == 1 ? take(4) + 3 : take(LIT_COUNT_BITS) + 20;
        // A run of zero lengths may not reach past the alphabet.
        if (i + run > LIT_SYMBOLS) {
            sound = false;
            break;
        }
        while (run-- > 0) len[i++] = 0;
    }
    in.bits = bits;
    in.count = count;
    if (!sound) return bad_lengths(*this);
    while (i < LIT_SYMBOLS) len[i++] = 0;
    if (build_lit_lookup(*decode_tables, lengths) == CodeShape::BAD) return bad_lengths(*this);
    return true;
}
