#include "compeng/decoder.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "compeng/lh5_job.h"
#include "compeng/method_table.h"
#include "core/process_exit.h"

namespace {

// The decoded bytes collect behind the last window's worth of history and go
// out in large writes; a match never needs more than the window behind it.
constexpr uint32_t HISTORY = DICT_SIZE;
constexpr uint32_t SPAN = 8 * DICT_SIZE;  // bytes decoded between two writes
// A match may start just below the write limit and runs up to MAX_MATCH
// bytes on; the copy works in steps of 8 and may touch 7 more.
constexpr uint32_t COPY_STEP = 8;
constexpr uint32_t SLACK = MAX_MATCH + COPY_STEP;

// Bits a match symbol may still need after its literal/length code: the
// position code (16) and its extra bits (12); with the literal/length code
// itself (16) that is 44, which one refill always covers.
constexpr int SYMBOL_BITS = 44;

inline uint64_t load_be64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
#if defined(__GNUC__)
    return __builtin_bswap64(v);
#else
    uint64_t r = 0;
    for (int i = 0; i < 8; ++i) r = (r << 8) | p[i];
    return r;
#endif
}

// Copies a match of length bytes from distance back. Steps of 8 read only
// bytes that are already final when the distance is at least 8; a shorter
// distance repeats a pattern that overlaps its own output.
inline void copy_match(uint8_t* out, uint32_t distance, uint32_t length) {
    const uint8_t* src = out - distance;
    if (distance >= COPY_STEP) {
        for (uint32_t k = 0; k < length; k += COPY_STEP) std::memcpy(out + k, src + k, COPY_STEP);
    } else if (distance == 1) {
        std::memset(out, *src, length);
    } else {
        for (uint32_t k = 0; k < length; ++k) out[k] = src[k];
    }
}

}  // namespace

void Lh5Job::lz_decode_start() {
    bits_start_input();
    block_left = 0;
}

bool Lh5Job::lz_read_block_header() {
    block_left = bits_get(16);
    return huf_read_pt_len(LEN_SYMBOLS, LEN_COUNT_BITS, LEN_SPECIAL) && huf_read_c_len() &&
           huf_read_pt_len(POS_SYMBOLS, POS_COUNT_BITS, -1);
}

bool Lh5Job::lz_code_missing() {
    if (decode_fault == DECODE_OK) decode_fault = DECODE_BAD_TABLE;
    compeng_error("Decompression table bad.\n", "");
    return false;
}

uint16_t Lh5Job::lz_decode_char() {
    if (block_left == 0 && !lz_read_block_header()) return LZ_DECODE_STOP;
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
        // Only a code the block does not have: a table of no lengths.
        if (j >= LIT_SYMBOLS) {
            lz_code_missing();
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
            lz_code_missing();
            j = 0;
        }
    }
    bits_fill(ppt_len[j]);
    if (j <= 1) return j;
    return static_cast<uint16_t>((1u << (j - 1)) + bits_get(j - 1));
}

// The symbols are read here with the reader's state in locals: the routines
// of the decode set do the same one symbol at a time, through the job, which
// the compiler cannot keep in registers while bytes are being stored.
int Lh5Job::lz_decode(COMPJOB* job) {
    in_file = job->in_file;
    out_file = job->out_file;
    plain_size = static_cast<uint32_t>(job->plain_size);
    packed_size = static_cast<uint32_t>(job->packed_size);
    decode_fault = DECODE_OK;

    // Method 5 is the only one with a decode set; its window of 8192 bytes
    // reads every stream of a smaller window too.
    const DECODE_SET* set = decode_set(job->method);
    if (!set || job->dict_bits < 1 || job->dict_bits > DICT_BITS) return decode_fault = DECODE_NO_METHOD;

    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[HISTORY + SPAN + SLACK]);
    if (!buffer) {
        const int status = errno;
        eng_exit(status ? status : 1);
    }
    uint8_t* const start = buffer.get() + HISTORY;
    // A match may reach back before the first byte: it copies spaces.
    std::memset(buffer.get(), ' ', HISTORY);
    uint8_t* const write_limit = start + SPAN;
    uint8_t* out = start;      // next byte to decode
    uint8_t* pending = start;  // first byte not yet written

    (this->*set->decode_start)();

    BitInput& in = bit_input;
    uint64_t bits = in.bits;
    int count = in.count;
    auto save = [&] {
        in.bits = bits;
        in.count = count;
    };
    auto load = [&] {
        bits = in.bits;
        count = in.count;
    };
    auto refill = [&] {
        if (in.end - in.next >= 8) {
            // Whole bytes only advance the cursor; the part of the next byte
            // that lands below count is the same bits its own load ORs in.
            bits |= load_be64(in.next) >> count;
            const int bytes = (63 - count) >> 3;
            in.next += bytes;
            count += bytes * 8;
            return;
        }
        save();
        bits_refill();
        load();
    };
    // More bits taken than the input held: what they gave was invented.
    auto overrun = [&] { return in.phantom != 0 && static_cast<uint64_t>(in.phantom) * 8 > static_cast<uint64_t>(count); };
    auto consume = [&](int n) {
        bits <<= n;
        count -= n;
    };

    uint32_t left = plain_size;  // bytes still to produce
    while (left > 0) {
        if (block_left == 0) {
            save();
            const bool sound = lz_read_block_header();
            load();
            // A header that needed more bits than the data held is no header,
            // whatever its tables looked like.
            if (overrun()) {
                decode_fault = DECODE_SHORT;
                break;
            }
            if (!sound) break;
        }
        --block_left;
        if (count < SYMBOL_BITS) refill();

        uint32_t window = static_cast<uint32_t>(bits >> 48);
        uint32_t c = c_table[window >> (16 - LIT_TABLE_BITS)];
        if (c >= LIT_SYMBOLS) {
            uint32_t mask = 1u << (15 - LIT_TABLE_BITS);
            do {
                c = (window & mask) ? p_right[c] : p_left[c];
                mask >>= 1;
            } while (c >= LIT_SYMBOLS && mask != 0);
            if (c >= LIT_SYMBOLS) {
                lz_code_missing();
                break;
            }
        }
        consume(p_len[c]);

        if (c < 0x100) {
            if (overrun()) break;
            *out++ = static_cast<uint8_t>(c);
            --left;
        } else {
            uint32_t length = c - (0x100 - MIN_MATCH);
            window = static_cast<uint32_t>(bits >> 48);
            uint32_t p = pttable[window >> (16 - PT_TABLE_BITS)];
            if (p >= POS_SYMBOLS) {
                uint32_t mask = 1u << (15 - PT_TABLE_BITS);
                do {
                    p = (window & mask) ? p_right[p] : p_left[p];
                    mask >>= 1;
                } while (p >= POS_SYMBOLS && mask != 0);
                if (p >= POS_SYMBOLS) {
                    lz_code_missing();
                    break;
                }
            }
            consume(ppt_len[p]);
            uint32_t distance = p + 1;
            if (p > 1) {
                const int extra = static_cast<int>(p) - 1;
                distance = (1u << extra) + static_cast<uint32_t>(bits >> (64 - extra)) + 1;
                consume(extra);
            }
            if (overrun()) break;
            // A final match may not carry the output past the member's size.
            if (length > left) length = left;
            copy_match(out, distance, length);
            out += length;
            left -= length;
        }
        if (out >= write_limit) {
            if (!job_write(pending, static_cast<int>(out - pending), out_file)) {
                out = pending;  // nothing more goes to a target that takes nothing
                break;
            }
            std::memcpy(buffer.get(), out - HISTORY, HISTORY);
            out = pending = start;
            if (sink_failed) break;  // nowhere for the rest to go
        }
    }
    save();
    if (out != pending) job_write(pending, static_cast<int>(out - pending), out_file);
    if (decode_fault == DECODE_OK && bits_overrun()) decode_fault = DECODE_SHORT;
    if (decode_fault == DECODE_OK && left != 0) decode_fault = DECODE_BAD_TABLE;
    return decode_fault;
}
