// The block writer: queues the match search's symbols compactly, counts
// them, and when the queue is nearly full codes them as one lh5 block with
// Huffman codes built from that block's own counts.
#include <cstdlib>

#include "compeng/block_cost.h"

#include "compeng/encoder.h"

namespace {

constexpr uint16_t QUEUE_MIN_SIZE = 4096;
// A group of eight matches takes 1 + 8 * 3 bytes; the queue is sent when
// fewer than this many bytes are left before a group starts.
constexpr uint16_t GROUP_MARGIN = 24;
constexpr int SYMBOL_COUNT_BITS = 16;

void clear_counts(Lh5Job& job) {
    for (int i = 0; i < LIT_SYMBOLS; ++i) job.c_freq[i] = 0;
    for (int i = 0; i < POS_SYMBOLS; ++i) job.p_freq[i] = 0;
}

// An alphabet with a single used symbol (or none) is sent as a zero count
// and that symbol; its symbols then take no bits at all.
void put_single(Lh5Job& job, int count_bits, int symbol) {
    job.bits_put(count_bits, 0);
    job.bits_put(count_bits, static_cast<uint16_t>(symbol));
}

}  // namespace

void Lh5Job::huf_encode_char(int c) { bits_put_code(p_len[c], c_code[c]); }

void Lh5Job::huf_encode_pos(unsigned p) {
    const int k = position_symbol(p);
    bits_put_code(ppt_len[k], pt_code[k]);
    // The bits below the leading one follow as they are.
    if (k > 1) bits_put(k - 1, static_cast<uint16_t>(p));
}

uint8_t* Lh5Job::huf_alloc_buf(uint16_t first_size) {
    huf_free_buf();
    uint32_t size = first_size;
    while (size >= QUEUE_MIN_SIZE) {
        block_buf = static_cast<uint8_t*>(std::malloc(size));
        if (block_buf) {
            block_buf_size = static_cast<uint16_t>(size);
            return block_buf;
        }
        size = size / 10 * 9;
    }
    return nullptr;
}

void Lh5Job::huf_free_buf() {
    std::free(block_buf);
    block_buf = nullptr;
    block_buf_size = 0;
}

void Lh5Job::huf_encode_start() {
    clear_counts(*this);
    flag_mask = 0;
    block_pos = 0;
    bits_start_output();
    block_buf[0] = 0;
}

void Lh5Job::huf_output(uint16_t c, uint16_t p) {
    // Once the output is full nothing is queued any more: the queue was not
    // emptied, and a caller that goes on would run past its end.
    if (output_full) return;
    flag_mask >>= 1;
    if (flag_mask == 0) {
        flag_mask = 0x80;
        if (block_pos >= block_buf_size - GROUP_MARGIN) {
            huf_send_block();
            if (output_full) return;
            block_pos = 0;
        }
        flag_pos = block_pos;
        block_buf[block_pos++] = 0;
    }
    block_buf[block_pos++] = static_cast<uint8_t>(c);
    ++c_freq[c];
    if (c >= 256) {
        block_buf[flag_pos] = static_cast<uint8_t>(block_buf[flag_pos] | flag_mask);
        block_buf[block_pos++] = static_cast<uint8_t>(p >> 8);
        block_buf[block_pos++] = static_cast<uint8_t>(p);
        ++p_freq[position_symbol(p)];
    }
}

void Lh5Job::huf_send_block() {
    uint32_t size = 0;
    for (int i = 0; i < LIT_SYMBOLS; ++i) size += c_freq[i];
    if (tune_codes) {
        uint32_t count[LIT_SYMBOLS];
        for (int i = 0; i < LIT_SYMBOLS; ++i) count[i] = c_freq[i];
        tuned_frequencies(*this, count, c_freq);
    }
    int root = huf_make_tree(LIT_SYMBOLS, c_freq, p_len, c_code);
    bits_put(SYMBOL_COUNT_BITS, static_cast<uint16_t>(size));
    if (root >= LIT_SYMBOLS) {
        huf_count_t_freq();
        root = huf_make_tree(LEN_SYMBOLS, t_freq, ppt_len, pt_code);
        if (root >= LEN_SYMBOLS)
            huf_write_pt_len(LEN_SYMBOLS, LEN_COUNT_BITS, LEN_SPECIAL);
        else
            put_single(*this, LEN_COUNT_BITS, root);
        huf_write_c_len();
    } else {
        // One literal/length symbol: no code-length code is needed either.
        put_single(*this, LEN_COUNT_BITS, 0);
        put_single(*this, LIT_COUNT_BITS, root);
    }
    root = huf_make_tree(POS_SYMBOLS, p_freq, ppt_len, pt_code);
    if (root >= POS_SYMBOLS)
        huf_write_pt_len(POS_SYMBOLS, POS_COUNT_BITS, -1);
    else
        put_single(*this, POS_COUNT_BITS, root);

    unsigned pos = 0;
    unsigned flags = 0;
    for (unsigned i = 0; i < size; ++i) {
        if (i % 8 == 0)
            flags = block_buf[pos++];
        else
            flags <<= 1;
        if (flags & 0x80) {
            huf_encode_char(block_buf[pos] + 256);
            huf_encode_pos((static_cast<unsigned>(block_buf[pos + 1]) << 8) | block_buf[pos + 2]);
            pos += 3;
        } else {
            huf_encode_char(block_buf[pos++]);
        }
        if (output_full) break;
    }
    clear_counts(*this);
}

void Lh5Job::huf_close_block() {
    if (block_pos == 0 || output_full) return;
    huf_send_block();
    flag_mask = 0;
    block_pos = 0;
}

void Lh5Job::huf_encode_end() {
    if (!output_full) {
        huf_send_block();
        bits_put(7, 0);  // pushes out a partly filled last byte
    }
    bits_flush_output();
}
