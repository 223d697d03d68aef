// The decoder's bit reader. It hands out the compressed bits most
// significant first from a byte budget (packed_size): once the budget is
// spent, or the file ends before it, zero bits follow and the file is not
// touched again. Bytes are taken from the file in chunks, never more than
// the budget, and kept in a 64-bit buffer so that the next 16 bits (the
// window the decoder looks at) are always there.
#pragma once

#include <cstdint>

#include "compeng/lh5.h"

constexpr int BIT_CHUNK = 4096;

struct BitInput {
    uint64_t bits;        // unconsumed bits, the next one at the top
    int count;            // how many of them are valid; at least 16 between calls
    uint32_t phantom;     // zero bytes supplied after the real data ran out
    int file_short;       // the file ended before the budget was spent
    const uint8_t* next;  // unread bytes of chunk
    const uint8_t* end;
    uint8_t chunk[BIT_CHUNK];
};

extern BitInput bit_input;

// Tops the buffer up to at least 56 valid bits.
void bits_refill();

// Resets the reader for a new job and fills the window.
void bits_start_input();

// The next 16 input bits.
inline uint16_t bit_window() { return static_cast<uint16_t>(bit_input.bits >> 48); }

// Consumes n (0..16) bits.
inline void bits_fill(int n) {
    bit_input.bits <<= n;
    bit_input.count -= n;
    if (bit_input.count < 16) bits_refill();
}

// Returns the next n (0..16) bits and consumes them; 0 for n = 0.
inline uint16_t bits_get(int n) {
    if (n <= 0) return 0;
    uint16_t x = static_cast<uint16_t>(bit_input.bits >> (64 - n));
    bits_fill(n);
    return x;
}

// True when more bits were consumed than the input really held: the data
// ended early (or was corrupt) and zero bits stood in for it.
inline bool bits_overrun() { return static_cast<uint64_t>(bit_input.phantom) * 8 > static_cast<uint64_t>(bit_input.count); }
