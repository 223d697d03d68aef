#include "compeng/decode_tables.h"

namespace {

// Builds a two-level table of the canonical code of the given lengths: codes
// of one length are consecutive in symbol order, shorter codes first, and
// the stream gives them most significant bit first, so the first `bits` bits
// of the stream index the first level directly. entry(s) is the meaning of
// symbol s; its length is added here. capacity bounds the subtables.
template <typename Entry>
CodeShape build_lookup(const uint8_t* lengths, int symbols, int bits, uint32_t* table, int capacity,
                       Entry entry) {
    int count[MAX_CODE_BITS + 1] = {};
    for (int s = 0; s < symbols; ++s) {
        if (lengths[s] > MAX_CODE_BITS) return CodeShape::BAD;
        ++count[lengths[s]];
    }
    if (count[0] == symbols) {
        for (int i = 0; i < (1 << bits); ++i) table[i] = ENTRY_MISSING;
        return CodeShape::EMPTY;
    }
    // The code space, in units of the longest code, must be filled exactly.
    uint32_t space = 0;
    for (int len = 1; len <= MAX_CODE_BITS; ++len)
        space += static_cast<uint32_t>(count[len]) << (MAX_CODE_BITS - len);
    if (space != (1u << MAX_CODE_BITS)) return CodeShape::BAD;

    // The symbols in code order: by length, then by symbol.
    int offset[MAX_CODE_BITS + 2] = {};
    for (int len = 1; len <= MAX_CODE_BITS; ++len) offset[len + 1] = offset[len] + count[len];
    uint16_t sorted[LIT_SYMBOLS];
    for (int s = 0; s < symbols; ++s)
        if (lengths[s]) sorted[offset[lengths[s]]++] = static_cast<uint16_t>(s);
    const int used = offset[MAX_CODE_BITS];  // offset[len] now ends length len

    // The short codes fill the first level from its start, each over the
    // entries whose leading bits are its code.
    int k = 0;
    uint32_t at = 0;
    int len = 1;
    for (; len <= bits; ++len) {
        const uint32_t stride = 1u << (bits - len);
        const uint32_t len_bits = static_cast<uint32_t>(len);
        for (; k < offset[len]; ++k) {
            const uint32_t e = entry(sorted[k]) | len_bits;
            for (uint32_t i = 0; i < stride; ++i) table[at + i] = e;
            at += stride;
        }
    }
    if (k == used) return CodeShape::COMPLETE;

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
        const int s = sorted[k];
        while (lengths[s] > len) {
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
        const uint32_t e = entry(s) | static_cast<uint32_t>(len);
        for (uint32_t i = 0; i < (1u << (depth - own)); ++i) table[sub + first + i] = e;
        --left[len];
        ++code;
    }
    return CodeShape::COMPLETE;
}

}  // namespace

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

CodeShape build_lit_lookup(DecodeTables& t, const uint8_t* lengths) {
    const CodeShape shape = build_lookup(lengths, LIT_SYMBOLS, LIT_LOOKUP_BITS, t.lit, LIT_LOOKUP_ENTRIES, lit_entry);
    t.lit_missing = shape != CodeShape::COMPLETE;
    if (shape == CodeShape::BAD)
        for (int i = 0; i < (1 << LIT_LOOKUP_BITS); ++i) t.lit[i] = ENTRY_MISSING;
    return shape;
}

CodeShape build_pos_lookup(DecodeTables& t, const uint8_t* lengths) {
    const CodeShape shape = build_lookup(lengths, POS_SYMBOLS, POS_LOOKUP_BITS, t.pos, POS_LOOKUP_ENTRIES, pos_entry);
    t.pos_missing = shape != CodeShape::COMPLETE;
    if (shape == CodeShape::BAD)
        for (int i = 0; i < (1 << POS_LOOKUP_BITS); ++i) t.pos[i] = ENTRY_MISSING;
    return shape;
}

void single_lit_lookup(DecodeTables& t, int c) {
    const uint32_t e = lit_entry(c);
    for (int i = 0; i < (1 << LIT_LOOKUP_BITS); ++i) t.lit[i] = e;
    t.lit_missing = false;
}

void single_pos_lookup(DecodeTables& t, int c) {
    const uint32_t e = pos_entry(c);
    for (int i = 0; i < (1 << POS_LOOKUP_BITS); ++i) t.pos[i] = e;
    t.pos_missing = false;
}
