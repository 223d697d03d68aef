#include "compeng/decode_tables.h"

#include <cstring>

uint32_t lit_entry(int c) {
    if (c < 0x100) return ENTRY_LITERAL | static_cast<uint32_t>(c) << 8;
    return ENTRY_MATCH | static_cast<uint32_t>(c - (0x100 - MIN_MATCH)) << 8;
}

uint32_t pos_entry(int c) {
    // Position class c: distance c + 1 for 0 and 1, else 2^(c-1) + 1 and
    // c - 1 extra bits.
    if (c <= 1) return static_cast<uint32_t>(c + 1) << 16;
    const uint32_t extra = static_cast<uint32_t>(c - 1);
    return ((1u << extra) + 1) << 16 | extra << 8;
}

namespace {

// Sets n entries to e; n is a power of two. Four entries a store where the
// run is long enough: the first level is rebuilt for every block, and one
// store an entry made that a fifth of the decoding's time.
inline void fill(uint32_t* p, uint32_t e, uint32_t n) {
    if (n >= 4) {
        const uint32_t four[4] = {e, e, e, e};
        for (uint32_t i = 0; i < n; i += 4) std::memcpy(p + i, four, sizeof four);
    } else {
        for (uint32_t i = 0; i < n; ++i) p[i] = e;
    }
}

// Builds a two-level table of the canonical code of the given lengths: codes
// of one length are consecutive in symbol order, shorter codes first, and
// the stream gives them most significant bit first, so the first `bits` bits
// of the stream index the first level directly. entry(s) is the meaning of
// symbol s; its length is added here. capacity bounds the subtables.
template <typename Entry>
CodeShape build_lookup(const CodeLengths& code_lengths, int bits, uint32_t* table, int capacity,
                       Entry entry) {
    const uint8_t* const lengths = code_lengths.lengths;
    const int* const count = code_lengths.count;
    if (code_lengths.used_count == 0) return CodeShape::EMPTY;
    // The code space, in units of the longest code, must be filled exactly.
    // start[len] is where the codes of that length begin in those units.
    uint32_t start[MAX_CODE_BITS + 2];
    start[1] = 0;
    for (int len = 1; len <= MAX_CODE_BITS; ++len)
        start[len + 1] = start[len] + (static_cast<uint32_t>(count[len]) << (MAX_CODE_BITS - len));
    if (start[MAX_CODE_BITS + 1] != (1u << MAX_CODE_BITS)) return CodeShape::BAD;

    // The symbols in code order: by length, then by symbol. The first level
    // is then filled length by length, so that the run of entries each code
    // covers is the same for a whole length.
    int offset[MAX_CODE_BITS + 2];
    offset[1] = 0;
    for (int len = 1; len <= MAX_CODE_BITS; ++len) offset[len + 1] = offset[len] + count[len];
    int place[MAX_CODE_BITS + 1];
    for (int len = 1; len <= MAX_CODE_BITS; ++len) place[len] = offset[len];
    uint16_t sorted[LIT_SYMBOLS];
    for (int k = 0; k < code_lengths.used_count; ++k) {
        const uint16_t symbol = code_lengths.used[k];
        sorted[place[lengths[symbol]]++] = symbol;
    }
    uint32_t at = 0;
    for (int len = 1; len <= bits; ++len) {
        const uint32_t stride = 1u << (bits - len);
        const uint32_t len_bits = static_cast<uint32_t>(len);
        for (int k = offset[len]; k < offset[len + 1]; ++k) {
            fill(table + at, entry(sorted[k]) | len_bits, stride);
            at += stride;
        }
    }
    const int used = offset[MAX_CODE_BITS + 1];
    int k = offset[bits + 1];
    if (k == used) return CodeShape::COMPLETE;
    int len = bits + 1;

    // The long codes, in the same order: each run of codes that share their
    // first `bits` bits gets a subtable deep enough for the longest of them.
    // code counts in units of the current length, from where the first
    // level stopped.
    int left[MAX_CODE_BITS + 1];
    for (int i = 0; i <= MAX_CODE_BITS; ++i) left[i] = count[i];
    uint32_t code = at << (len - bits);  // len = bits + 1
    uint32_t next_sub = 1u << bits;
    uint32_t sub = 0;
    int depth = 0;
    uint32_t prefix = ~0u;
    for (; k < used; ++k) {
        const int symbol = sorted[k];
        while (lengths[symbol] > len) {
            code <<= 1;
            ++len;
        }
        const uint32_t lead = code >> (len - bits);
        if (lead != prefix) {
            // A new subtable: as deep as the codes from here on need to fill
            // the space under this prefix.
            prefix = lead;
            depth = len - bits;
            int room = 1 << depth;
            room -= left[len];
            while (room > 0 && depth + bits < MAX_CODE_BITS) {
                ++depth;
                room = room * 2 - left[depth + bits];
            }
            if (next_sub + (1u << depth) > static_cast<uint32_t>(capacity)) return CodeShape::BAD;
            sub = next_sub;
            next_sub += 1u << depth;
            table[lead] = ENTRY_SUBTABLE | (sub << 8) | static_cast<uint32_t>(depth);
        }
        // Within the subtable the code's bits after the prefix, widened to
        // the subtable's depth.
        const int own = len - bits;
        const uint32_t first = (code & ((1u << own) - 1)) << (depth - own);
        fill(table + sub + first, entry(symbol) | static_cast<uint32_t>(len), 1u << (depth - own));
        --left[len];
        ++code;
    }
    return CodeShape::COMPLETE;
}

}  // namespace

void collect_lengths(CodeLengths& code_lengths, const uint8_t* lengths, int symbols) {
    code_lengths.lengths = lengths;
    for (int& n : code_lengths.count) n = 0;
    code_lengths.used_count = 0;
    code_lengths.too_long = false;
    for (int s = 0; s < symbols; ++s) {
        if (lengths[s] == 0) continue;
        if (lengths[s] > MAX_CODE_BITS) {
            code_lengths.too_long = true;
            continue;
        }
        ++code_lengths.count[lengths[s]];
        code_lengths.used[code_lengths.used_count++] = static_cast<uint16_t>(s);
    }
}

CodeShape build_lit_lookup(DecodeTables& t, const CodeLengths& lengths) {
    const CodeShape shape = lengths.too_long
                                ? CodeShape::BAD
                                : build_lookup(lengths, LIT_LOOKUP_BITS, t.lit, LIT_LOOKUP_ENTRIES,
                                               [](int c) { return lit_entry(c); });
    t.lit_missing = shape != CodeShape::COMPLETE;
    return shape;
}

CodeShape build_pos_lookup(DecodeTables& t, const uint8_t* lengths) {
    CodeLengths code_lengths;
    collect_lengths(code_lengths, lengths, POS_SYMBOLS);
    const CodeShape shape = code_lengths.too_long
                                ? CodeShape::BAD
                                : build_lookup(code_lengths, POS_LOOKUP_BITS, t.pos, POS_LOOKUP_ENTRIES,
                                               [](int c) { return pos_entry(c); });
    t.pos_missing = shape != CodeShape::COMPLETE;
    return shape;
}

void single_lit_lookup(DecodeTables& t, int c) {
    fill(t.lit, lit_entry(c), 1u << LIT_LOOKUP_BITS);
    t.lit_missing = false;
}

void single_pos_lookup(DecodeTables& t, int c) {
    fill(t.pos, pos_entry(c), 1u << POS_LOOKUP_BITS);
    t.pos_missing = false;
}
