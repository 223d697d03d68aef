// What a block of given symbol counts takes in the stream, in bits: its
// head (the symbol count and the three code-length tables) and its symbols
// under the codes those counts build, as huf_send_block would send them.
// The strongest level weighs where to end blocks with it.
#pragma once

#include <cstdint>

#include "compeng/lh5.h"

struct Lh5Job;

// Symbol counts of a stretch of queued symbols: literal/length symbols and
// position symbols (the bit lengths of the position values).
struct BlockCounts {
    uint32_t symbol[LIT_SYMBOLS];
    uint32_t position[POS_SYMBOLS];

    void clear();
    void add(const BlockCounts& other);
    void subtract(const BlockCounts& other);  // other counts a part of these
    uint32_t symbols() const;
};

// The bits of one block holding exactly these counts, with the
// literal/length code the writer would choose for them (tuned_frequencies
// when the job tunes its codes). Uses the job's tree arrays (not while a
// block is being sent) and reports nothing. The counts must fit one block:
// at most 65535 symbols.
uint64_t block_bits(Lh5Job& job, const BlockCounts& counts);
// About the same, with the literal/length code built from the counts alone
// (never tuned) by a faster construction than the writer's, which may give
// tied symbols other lengths and so move the head by a few bits: near
// enough to compare one cut with another, at a fraction of the cost.
uint64_t plain_block_bits(Lh5Job& job, const BlockCounts& counts);

// The lengths of the code huf_make_tree builds for the n counts (n at most
// LIT_SYMBOLS; counts above 65535 taken as 65535), reporting nothing;
// returns the root as it does (below n: a single symbol or none).
int code_lengths(Lh5Job& job, int n, const uint32_t* count, uint8_t* len);

// The frequencies a tuned literal/length code is built from: the counts,
// with every used symbol rarer than some floor raised to it, for the floor
// whose code takes the fewest bits together with its lengths in the head.
// A flatter code has fewer long lengths, which the head sends in fewer bits;
// in small blocks that saves more than the symbols lose. freq gets
// LIT_SYMBOLS entries (used symbols stay used, unused ones unused).
void tuned_frequencies(Lh5Job& job, const uint32_t* count, uint16_t* freq);
