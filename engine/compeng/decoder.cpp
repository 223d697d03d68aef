#include "compeng/decoder.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "compeng/lh5_job.h"
#include "compeng/method_table.h"
#include "core/process_exit.h"

void Lh5Job::lz_decode_start() {
    bits_start_input();
    block_left = 0;
}

uint16_t Lh5Job::lz_decode_char() {
    if (block_left == 0) {
        block_left = bits_get(16);
        if (!huf_read_pt_len(LEN_SYMBOLS, LEN_COUNT_BITS, LEN_SPECIAL) || !huf_read_c_len() ||
            !huf_read_pt_len(POS_SYMBOLS, POS_COUNT_BITS, -1))
            return LZ_DECODE_STOP;
    }
    --block_left;
    const uint16_t window = bit_window();
    uint16_t j = c_table[window >> (16 - LIT_TABLE_BITS)];
    if (j >= LIT_SYMBOLS) {
        // A code longer than 12 bits: its remaining bits lie in the same
        // 16-bit window, one tree step each.
        uint16_t mask = 1u << (15 - LIT_TABLE_BITS);
        do {
            j = (window & mask) ? p_right[j] : p_left[j];
            mask >>= 1;
        } while (j >= LIT_SYMBOLS && mask != 0);
        if (j >= LIT_SYMBOLS) {  // only a table that failed to build
            decode_fault = DECODE_BAD_TABLE;
            return LZ_DECODE_STOP;
        }
    }
    bits_fill(p_len[j]);
    return j;
}

uint16_t Lh5Job::lz_decode_pos() {
    const uint16_t window = bit_window();
    uint16_t j = pttable[window >> (16 - PT_TABLE_BITS)];
    if (j >= POS_SYMBOLS) {
        uint16_t mask = 1u << (15 - PT_TABLE_BITS);
        do {
            j = (window & mask) ? p_right[j] : p_left[j];
            mask >>= 1;
        } while (j >= POS_SYMBOLS && mask != 0);
        if (j >= POS_SYMBOLS) {
            decode_fault = DECODE_BAD_TABLE;
            j = 0;
        }
    }
    bits_fill(ppt_len[j]);
    if (j <= 1) return j;
    return static_cast<uint16_t>((1u << (j - 1)) + bits_get(j - 1));
}

int Lh5Job::lz_decode(COMPJOB* job) {
    in_file = job->in_file;
    out_file = job->out_file;
    plain_size = static_cast<uint32_t>(job->plain_size);
    packed_size = static_cast<uint32_t>(job->packed_size);
    decode_fault = DECODE_OK;

    const DECODE_SET* set = decode_set(job->method);
    if (!set || job->dict_bits < 1 || job->dict_bits > DICT_BITS) return decode_fault = DECODE_NO_METHOD;
    const uint32_t size = 1u << job->dict_bits;
    const uint32_t mask = size - 1;

    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
    if (!buffer) {
        const int status = errno;
        eng_exit(status ? status : 1);
    }
    uint8_t* const window = buffer.get();
    // A match may reach back before the first byte: it copies spaces.
    std::memset(window, ' ', size);

    (this->*set->decode_start)();
    uint32_t done_count = 0;
    uint32_t window_pos = 0;
    const uint32_t plain = plain_size;
    while (done_count < plain) {
        const uint16_t c = (this->*set->decode_c)();
        if (c <= 0xFF) {
            window[window_pos++] = static_cast<uint8_t>(c);
            ++done_count;
            if (window_pos == size) {
                job_write(window, static_cast<int>(size), out_file);
                window_pos = 0;
                if (bits_overrun()) break;
            }
            continue;
        }
        if (c >= LIT_SYMBOLS) break;
        uint32_t length = c - (0x100 - MIN_MATCH);
        const uint32_t distance = (this->*set->decode_p)() + 1u;
        if (decode_fault != DECODE_OK) break;
        // A final match may not carry the output past the member's size.
        if (length > plain - done_count) length = plain - done_count;
        done_count += length;
        uint32_t src = (window_pos - distance) & mask;
        if (window_pos + length < size && src + length < size) {
            if (distance >= length) {
                // No byte of this match is one it produces itself. The source
                // may still lie just ahead in the window (a distance near the
                // window size): memmove keeps the old bytes there.
                std::memmove(window + window_pos, window + src, length);
            } else {
                // Overlapping its own output: byte by byte repeats the pattern.
                uint8_t* d = window + window_pos;
                const uint8_t* s = window + src;
                for (uint32_t k = 0; k < length; ++k) d[k] = s[k];
            }
            window_pos += length;
            continue;
        }
        for (uint32_t k = 0; k < length; ++k) {
            window[window_pos++] = window[src];
            src = (src + 1) & mask;
            if (window_pos == size) {
                job_write(window, static_cast<int>(size), out_file);
                window_pos = 0;
            }
        }
        if (bits_overrun()) break;
    }
    if (window_pos != 0) job_write(window, static_cast<int>(window_pos), out_file);
    if (decode_fault == DECODE_OK && bits_overrun()) decode_fault = DECODE_SHORT;
    if (decode_fault == DECODE_OK && done_count < plain) decode_fault = DECODE_BAD_TABLE;
    return decode_fault;
}
