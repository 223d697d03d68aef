// The 64-bit hash the engine's tables of names share: FNV-1a over the bytes
// (fnv_step from FNV_OFFSET on), then a final mix so that the low bits (a
// table's slot) depend on every byte.
#pragma once

#include <cstdint>

constexpr uint64_t FNV_OFFSET = 14695981039346656037ull;

inline uint64_t fnv_step(uint64_t h, unsigned char c) { return (h ^ c) * 1099511628211ull; }

inline uint64_t final_mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}
