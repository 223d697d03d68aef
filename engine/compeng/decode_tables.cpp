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
// run is long enough: a first level of 4096 entries is rebuilt for every
// block, which one store an entry made a fifth of the decoding's time.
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
CodeShape build_lookup(const uint8_t* lengths, int symbols, int bits, uint32_t* table, int capacity,
                       Entry entry) {
    // Counted in four sets: a run of equal lengths counted into one would
    // wait for each count's store before the next.
    uint32_t counts[4][32] = {};
    int s = 0;
    for (; s + 4 <= symbols; s += 4) {
        ++counts[0][lengths[s] & 31];
        ++counts[1][lengths[s + 1] & 31];
        ++counts[2][lengths[s + 2] & 31];
        ++counts[3][lengths[s + 3] & 31];
    }
    for (; s < symbols; ++s) ++counts[0][lengths[s] & 31];
    int count[32];
    for (int len = 0; len < 32; ++len)
        count[len] = static_cast<int>(counts[0][len] + counts[1][len] + counts[2][len] + counts[3][len]);
    uint8_t longest = 0;
    for (s = 0; s < symbols; ++s) longest = lengths[s] > longest ? lengths[s] : longest;
    if (longest > MAX_CODE_BITS) return CodeShape::BAD;
    if (count[0] == symbols) return CodeShape::EMPTY;
    // The code space, in units of the longest code, must be filled exactly.
    // start[len] is where the codes of that length begin in those units.
    uint32_t start[MAX_CODE_BITS + 2];
    start[1] = 0;
    for (int len = 1; len <= MAX_CODE_BITS; ++len)
        start[len + 1] = start[len] + (static_cast<uint32_t>(count[len]) << (MAX_CODE_BITS - len));
    if (start[MAX_CODE_BITS + 1] != (1u << MAX_CODE_BITS)) return CodeShape::BAD;

    // The codes of one length follow in symbol order, so the short codes
    // go straight into the first level, each over the entries whose
    // leading bits are its code; the long ones are kept in code order for
    // their subtables.
    int long_at[MAX_CODE_BITS + 2];
    long_at[bits + 1] = 0;
    for (int len = bits + 1; len <= MAX_CODE_BITS; ++len) long_at[len + 1] = long_at[len] + count[len];
    const int used = long_at[MAX_CODE_BITS + 1];
    uint16_t sorted[LIT_SYMBOLS];
    uint32_t next[MAX_CODE_BITS + 1];
    for (int len = 1; len <= bits; ++len) next[len] = start[len] >> (MAX_CODE_BITS - bits);
    for (s = 0; s < symbols; ++s) {
        const int len = lengths[s];
        if (len == 0) continue;
        if (len <= bits) {
            const uint32_t stride = 1u << (bits - len);
            fill(table + next[len], entry(s) | static_cast<uint32_t>(len), stride);
            next[len] += stride;
        } else {
            sorted[long_at[len]++] = static_cast<uint16_t>(s);
        }
    }
    if (used == 0) return CodeShape::COMPLETE;
    int k = 0;
    int len = bits + 1;
    const uint32_t at = start[len] >> (MAX_CODE_BITS - bits);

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

CodeShape build_lit_lookup(DecodeTables& t, const uint8_t* lengths) {
    const CodeShape shape = build_lookup(lengths, LIT_SYMBOLS, LIT_LOOKUP_BITS, t.lit, LIT_LOOKUP_ENTRIES,
                                         [](int c) { return lit_entry(c); });
    t.lit_missing = shape != CodeShape::COMPLETE;
    return shape;
}

CodeShape build_pos_lookup(DecodeTables& t, const uint8_t* lengths) {
    const CodeShape shape = build_lookup(lengths, POS_SYMBOLS, POS_LOOKUP_BITS, t.pos, POS_LOOKUP_ENTRIES,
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
