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
// bytes on; the copy works in steps of up to 16 and may touch 15 more.
constexpr uint32_t COPY_STEP = 16;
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

inline void copy16(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 16); }

// Copies a match of length bytes from distance back. Steps of 16 (or 8)
// read only bytes that are already final when the distance is at least 16
// (or 8); a shorter distance repeats a pattern that overlaps its own output.
// Most matches are shorter than 32 bytes: two steps are taken whatever the
// length, so that only longer ones loop.
inline void copy_match(uint8_t* out, uint32_t distance, uint32_t length) {
    const uint8_t* src = out - distance;
    if (distance >= 16) {
        copy16(out, src);
        copy16(out + 16, src + 16);
        for (uint32_t k = 32; k < length; k += 16) copy16(out + k, src + k);
    } else if (distance >= 8) {
        for (uint32_t k = 0; k < length; k += 8) std::memcpy(out + k, src + k, 8);
    } else if (distance == 1) {
        std::memset(out, *src, length);
    } else {
        for (uint32_t k = 0; k < length; ++k) out[k] = src[k];
    }
}

}  // namespace

void Lh5Job::lz_decode_start() {
    if (!decode_tables) {
        decode_tables.reset(new (std::nothrow) DecodeTables);
        if (!decode_tables) {
            const int status = errno;
            eng_exit(status ? status : 1);
        }
    }
    // No code until a block brings one.
    decode_tables->lit_missing = decode_tables->pos_missing = true;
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
    const DecodeTables& t = *decode_tables;
    // Only a code the block does not have: a table of no lengths.
    if (t.lit_missing) {
        lz_code_missing();
        return LZ_DECODE_STOP;
    }
    const uint64_t bits = bit_input.bits;
    uint32_t e = t.lit[bits >> (64 - LIT_LOOKUP_BITS)];
    if (e >= ENTRY_SUBTABLE)
        e = t.lit[(e >> 8 & 0xFFFF) + ((bits << LIT_LOOKUP_BITS) >> (64 - (e & ENTRY_BITS_MASK)))];
    bits_fill(static_cast<int>(e & ENTRY_BITS_MASK));
    const uint32_t value = e >> 8 & 0x1FF;
    return static_cast<uint16_t>(e < ENTRY_MATCH ? value : value + (0x100 - MIN_MATCH));
}

uint16_t Lh5Job::lz_decode_pos() {
    const DecodeTables& t = *decode_tables;
    if (t.pos_missing) {
        lz_code_missing();
        return 0;
    }
    const uint64_t bits = bit_input.bits;
    uint32_t e = t.pos[bits >> (64 - POS_LOOKUP_BITS)];
    if (e >= ENTRY_SUBTABLE)
        e = t.pos[(e >> 8 & 0xFFFF) + ((bits << POS_LOOKUP_BITS) >> (64 - (e & ENTRY_BITS_MASK)))];
    bits_fill(static_cast<int>(e & ENTRY_BITS_MASK));
    const int extra = static_cast<int>(e >> 8 & 15);
    return static_cast<uint16_t>((e >> 16) - 1 + bits_get(extra));
}

// The symbols are read here with the reader's state in locals: the routines
// of the decode set do the same one symbol at a time, through the job, which
// the compiler cannot keep in registers while bytes are being stored.
//
// Most symbols go through a fast stretch that checks nothing per symbol but
// its three limits: it runs only while the chunk holds 8 more bytes (so
// every refill is one load of real bytes and no bit is invented), while a
// whole match still fits below the member's size and the buffer's write
// limit, and while two symbols of the block are left. The stream's end, the
// member's last bytes, a block's last symbol and a code of no lengths go one
// symbol at a time with every check.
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

    // A member smaller than a span gets a buffer of its own size (most
    // files are a few kilobytes); it then reaches the write limit never.
    const uint32_t span = plain_size < SPAN ? plain_size + 1 : SPAN;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[HISTORY + span + SLACK]);
    if (!buffer) {
        const int status = errno;
        eng_exit(status ? status : 1);
    }
    uint8_t* const start = buffer.get() + HISTORY;
    // A match may reach back before the first byte: it copies spaces.
    std::memset(buffer.get(), ' ', HISTORY);
    uint8_t* const write_limit = start + span;
    uint8_t* out = start;      // next byte to decode
    uint8_t* pending = start;  // first byte not yet written

    (this->*set->decode_start)();
    const DecodeTables& tables = *decode_tables;
    const uint32_t* const lit = tables.lit;
    const uint32_t* const pos = tables.pos;

    BitInput& in = bit_input;
    uint64_t bits = in.bits;
    int count = in.count;
    const uint8_t* next = in.next;
    auto save = [&] {
        in.bits = bits;
        in.count = count;
        in.next = next;
    };
    auto load = [&] {
        bits = in.bits;
        count = in.count;
        next = in.next;
    };
    // Whole bytes only advance the cursor; the part of the next byte that
    // lands below count is the same bits its own load ORs in. Afterwards
    // count is 56 to 63.
    auto refill_fast = [&] {
        bits |= load_be64(next) >> count;
        next += (63 - count) >> 3;
        count |= 56;
    };
    auto refill = [&] {
        if (in.end - next >= 8) {
            refill_fast();
            return;
        }
        save();
        bits_refill();
        load();
    };
    // More bits taken than the input held: what they gave was invented.
    auto overrun = [&] {
        return in.phantom != 0 && static_cast<uint64_t>(in.phantom) * 8 > static_cast<uint64_t>(count);
    };
    auto consume = [&](uint32_t n) {
        bits <<= n;
        count -= static_cast<int>(n);
    };
    // The entry of the next symbol, through its subtable when its code is
    // longer than the first level.
    auto lit_lookup = [&] {
        const uint32_t e = lit[bits >> (64 - LIT_LOOKUP_BITS)];
        if (e < ENTRY_SUBTABLE) return e;
        return lit[(e >> 8 & 0xFFFF) + ((bits << LIT_LOOKUP_BITS) >> (64 - (e & ENTRY_BITS_MASK)))];
    };
    auto pos_lookup = [&] {
        const uint32_t e = pos[bits >> (64 - POS_LOOKUP_BITS)];
        if (e < ENTRY_SUBTABLE) return e;
        return pos[(e >> 8 & 0xFFFF) + ((bits << POS_LOOKUP_BITS) >> (64 - (e & ENTRY_BITS_MASK)))];
    };
    // The distance of position entry p, its extra bits consumed with it.
    auto distance_of = [&](uint32_t p) {
        consume(p & ENTRY_BITS_MASK);
        const uint32_t extra = p >> 8 & 15;
        // Two shifts, so that no extra bits read as 0 without a shift by 64.
        const uint32_t distance = (p >> 16) + static_cast<uint32_t>((bits >> 1) >> (63 - extra));
        consume(extra);
        return distance;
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

        // A round of the stretch makes at most two literals or one match.
        const uint32_t room = static_cast<uint32_t>(write_limit - out);
        const uint32_t whole = left > MAX_MATCH + 1 ? left - MAX_MATCH - 1 : 0;
        const uint32_t stretch = room < whole ? room : whole;
        // A symbol count of 0 is 65536 symbols.
        uint32_t symbols = block_left ? block_left : 0x10000u;
        if (stretch > 0 && symbols >= 2 && in.end - next >= 8 && !tables.lit_missing && !tables.pos_missing) {
            uint8_t* const stop = out + stretch;
            const uint8_t* const in_stop = in.end - 8;
            uint8_t* const from = out;
            // The next symbol's entry is looked up before the refill that
            // follows the symbol before it, from bits that are already
            // there: the lookup then waits for no load of input.
            refill_fast();
            uint32_t e = lit_lookup();
            do {
                consume(e & ENTRY_BITS_MASK);
                if (e < ENTRY_MATCH) {
                    // After a refill 56 bits are there; a literal takes at
                    // most 16 and a lookup needs 16, so a second literal
                    // needs no refill.
                    *out++ = static_cast<uint8_t>(e >> 8);
                    e = lit_lookup();
                    if (e < ENTRY_MATCH) {
                        consume(e & ENTRY_BITS_MASK);
                        *out++ = static_cast<uint8_t>(e >> 8);
                        --symbols;
                        e = lit_lookup();
                    }
                    refill_fast();
                } else {
                    // 16 bits of position code and 12 extra bits: 12 are left.
                    const uint32_t length = e >> 8 & 0x1FF;
                    const uint32_t distance = distance_of(pos_lookup());
                    refill_fast();
                    e = lit_lookup();
                    copy_match(out, distance, length);
                    out += length;
                }
            } while (--symbols >= 2 && out < stop && next <= in_stop);
            block_left = static_cast<uint16_t>(symbols);
            left -= static_cast<uint32_t>(out - from);
        } else {
            --block_left;
            if (count < SYMBOL_BITS) refill();
            // Only a code the block does not have: a table of no lengths.
            if (tables.lit_missing) {
                lz_code_missing();
                break;
            }
            const uint32_t e = lit_lookup();
            consume(e & ENTRY_BITS_MASK);
            if (e < ENTRY_MATCH) {
                if (overrun()) break;
                *out++ = static_cast<uint8_t>(e >> 8);
                --left;
            } else {
                uint32_t length = e >> 8 & 0x1FF;
                if (tables.pos_missing) {
                    lz_code_missing();
                    break;
                }
                const uint32_t distance = distance_of(pos_lookup());
                if (overrun()) break;
                // A final match may not carry the output past the member's size.
                if (length > left) length = left;
                copy_match(out, distance, length);
                out += length;
                left -= length;
            }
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
