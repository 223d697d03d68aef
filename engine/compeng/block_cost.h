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
    uint32_t symbols() const;
};

// The bits of one block holding exactly these counts. Uses the job's tree
// arrays (not while a block is being sent) and reports nothing. The counts
// must fit one block: at most 65535 symbols.
uint64_t block_bits(Lh5Job& job, const BlockCounts& counts);
