// The decoder's bit reader state. It hands out the compressed bits most
// significant first from a byte budget (the job's packed_size): once the
// budget is spent, or the file ends before it, zero bits follow and the file
// is not touched again. Bytes are taken from the file in chunks, never more
// than the budget, and kept in a 64-bit buffer so that the next 16 bits (the
// window the decoder looks at) are always there. The reading routines are
// the job's (lh5_job.h).
#pragma once

#include <cstdint>

constexpr int BIT_CHUNK = 16384;

struct BitInput {
    uint64_t bits = 0;              // unconsumed bits, the next one at the top
    int count = 0;                  // how many of them are valid; 16 to 63 between calls
    uint32_t phantom = 0;           // zero bytes supplied after the real data ran out
    int file_short = 0;             // the file ended before the budget was spent
    const uint8_t* next = nullptr;  // unread bytes of chunk
    const uint8_t* end = nullptr;
    uint8_t chunk[BIT_CHUNK];
};
