// Inside the encoder: how far two stretches of the window agree, compared a
// word at a time, which the hash searches spend most of their time on.
#pragma once

#include <cstdint>
#include <cstring>

// The first len in [from, limit) where a[len] != b[len], else limit. Reads
// nothing at or past a + limit and b + limit.
inline int match_length(const uint8_t* a, const uint8_t* b, int from, int limit) {
    int len = from;
    while (len + 8 <= limit) {
        uint64_t x, y;
        std::memcpy(&x, a + len, 8);
        std::memcpy(&y, b + len, 8);
        if (x != y) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            // The lowest differing bit lies in the first differing byte.
            return len + (__builtin_ctzll(x ^ y) >> 3);
#else
            break;  // the differing byte is among these eight
#endif
        }
        len += 8;
    }
    while (len < limit && a[len] == b[len]) ++len;
    return len;
}
