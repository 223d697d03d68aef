// The decoder's lookup tables of a block's literal/length and position
// codes. One lookup of the next bits gives what the symbol means and how
// many bits its code takes, so decoding a symbol is one load and one shift;
// codes longer than the first level continue in a subtable of their own,
// reached from the first-level entry of their leading bits.
#pragma once

#include <cstdint>

#include "compeng/lh5.h"

// An entry: the code's length in bits 0-4, its meaning above, its kind in
// the top two bits (a literal is the smallest kind, so that one comparison
// tells it from all others).
//   literal   byte in bits 8-15
//   match     length (3-256) in bits 8-16
//   position  extra bits in bits 8-11, distance of no extra bits in 16-29
//   subtable  index bits in 0-4, first entry in bits 8-23
constexpr uint32_t ENTRY_LITERAL = 0u << 30;
constexpr uint32_t ENTRY_MATCH = 1u << 30;
constexpr uint32_t ENTRY_SUBTABLE = 2u << 30;
// Bits 5-7 are always 0, so the length is the entry's low six bits as well:
// a 64-bit shift by it then needs no mask of its own on x86, which takes
// the count modulo 64 itself, and the mask is one step less on the path
// from one symbol's lookup to the next.
constexpr uint32_t ENTRY_BITS_MASK = 63;

// First-level index widths. 11 bits cover all but a few in a thousand of
// the literal/length codes of text and programs (12 bits decode no faster
// and take twice the time to build for every block); position codes are
// short.
constexpr int LIT_LOOKUP_BITS = 11;
constexpr int POS_LOOKUP_BITS = 8;

// The most entries the subtables of a complete code can need: a subtable of
// depth d needs at least d + 1 codes for its 2^d entries, a ratio that
// grows with d, so the deepest subtables (16 bits less the first level) fed
// by all symbols bound the total.
constexpr int subtable_bound(int symbols, int first_bits) {
    return (symbols * (1 << (MAX_CODE_BITS - first_bits)) + MAX_CODE_BITS - first_bits) /
           (MAX_CODE_BITS - first_bits + 1);
}
constexpr int LIT_LOOKUP_ENTRIES = (1 << LIT_LOOKUP_BITS) + subtable_bound(LIT_SYMBOLS, LIT_LOOKUP_BITS);
constexpr int POS_LOOKUP_ENTRIES = (1 << POS_LOOKUP_BITS) + subtable_bound(POS_SYMBOLS, POS_LOOKUP_BITS);

// A table is read only while its alphabet is not missing: before the first
// block, after a block whose lengths are all 0 (no code at all, which fails
// only a block that reads a symbol through it) or not a code.
struct DecodeTables {
    uint32_t lit[LIT_LOOKUP_ENTRIES];
    uint32_t pos[POS_LOOKUP_ENTRIES];
    bool lit_missing = true;
    bool pos_missing = true;
};

// What a set of code lengths turned out to be.
enum class CodeShape {
    COMPLETE,  // one complete prefix code: the table is built
    EMPTY,     // every length 0: no code
    BAD,       // over-full or leaving space unused (also a length above 16)
};

// A block's code lengths as the table builder takes them: besides the
// lengths themselves, how many codes there are of each length and the
// symbols that have a code, in symbol order. The reader of the lengths
// counts them as it goes; collect_lengths does it for lengths read
// otherwise.
struct CodeLengths {
    const uint8_t* lengths = nullptr;
    int count[MAX_CODE_BITS + 1] = {};
    uint16_t used[LIT_SYMBOLS];
    int used_count = 0;
    bool too_long = false;  // a length above 16: no code
    // Records length len (1 to 16) of symbol s; the symbols in order.
    void add(int s, int len) {
        ++count[len];
        used[used_count++] = static_cast<uint16_t>(s);
    }
};
void collect_lengths(CodeLengths& code_lengths, const uint8_t* lengths, int symbols);

// Builds the literal/length table from the block's 510 lengths.
CodeShape build_lit_lookup(DecodeTables& t, const CodeLengths& lengths);
// Builds the position table from the block's 14 lengths.
CodeShape build_pos_lookup(DecodeTables& t, const uint8_t* lengths);
// The table of a block whose code is the one symbol c (0 bits).
void single_lit_lookup(DecodeTables& t, int c);
void single_pos_lookup(DecodeTables& t, int c);

// Entries of one symbol, length 0.
uint32_t lit_entry(int c);
uint32_t pos_entry(int c);
