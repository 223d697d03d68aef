#include "archive/crc32_fold.h"

#include <zlib.h>

#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define QX_CRC_FOLD 1
#include <immintrin.h>
#endif

#ifdef QX_CRC_FOLD

// The data is a polynomial over GF(2) whose first bit is its highest term,
// and its CRC is that polynomial times x^32 modulo P. A 16-byte block B that
// stands D bits before the end of what is folded so far adds B * x^D; split
// into its high and low 64 terms, that is Bh * (x^(D+64) mod P) +
// Bl * (x^D mod P), two products of at most 95 terms that are added to the
// block D bits further on. Folding keeps the whole congruent to the data
// modulo P, so the CRC of the last block (with the bytes after it) is the
// CRC of all of it. In the bit order of the check (the first bit is bit 0 of
// the first byte) a carry-less product of two reversed factors comes out
// reversed over one bit fewer, hence the multipliers of x^(n-1).
namespace {

constexpr uint64_t POLY = 0x104C11DB7ull;

constexpr uint32_t x_power_mod(unsigned n) {
    uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r & (1ull << 32)) r ^= POLY;
    }
    return static_cast<uint32_t>(r);
}

constexpr uint32_t reverse32(uint32_t v) {
    uint32_t r = 0;
    for (int i = 0; i < 32; ++i) r |= ((v >> i) & 1u) << (31 - i);
    return r;
}

// The multiplier of a 64-bit half that moves n bits on, as the high half of
// a reversed 64-bit factor.
constexpr uint64_t multiplier(unsigned n) {
    return static_cast<uint64_t>(reverse32(x_power_mod(n - 1))) << 32;
}

// The pair that moves a whole block distance bits on: the block's first
// half (its high terms) travels distance + 64 bits, its second distance.
struct FoldPair {
    uint64_t first_half;
    uint64_t second_half;
};
constexpr FoldPair fold_pair(unsigned distance) { return {multiplier(distance + 64), multiplier(distance)}; }

constexpr FoldPair FOLD_512 = fold_pair(512);  // four blocks on: the main loop
constexpr FoldPair FOLD_128 = fold_pair(128);  // one block on

#define QX_FOLD_TARGET __attribute__((target("pclmul,sse2")))

QX_FOLD_TARGET inline __m128i pair_vector(FoldPair k) {
    return _mm_set_epi64x(static_cast<long long>(k.second_half), static_cast<long long>(k.first_half));
}

// x carried over to the block it is added to.
QX_FOLD_TARGET inline __m128i fold(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

QX_FOLD_TARGET inline __m128i load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// n is at least 16.
QX_FOLD_TARGET uint32_t fold_all(uint32_t crc, const uint8_t* p, size_t n) {
    const __m128i k128 = pair_vector(FOLD_128);
    // zlib's value is the register inverted; the register's start is the
    // same as adding it to the first four bytes.
    const __m128i start = _mm_cvtsi32_si128(static_cast<int>(~crc));
    __m128i x;
    if (n >= 64) {
        const __m128i k512 = pair_vector(FOLD_512);
        __m128i x0 = _mm_xor_si128(load(p), start);
        __m128i x1 = load(p + 16);
        __m128i x2 = load(p + 32);
        __m128i x3 = load(p + 48);
        p += 64;
        n -= 64;
        while (n >= 64) {
            x0 = _mm_xor_si128(fold(x0, k512), load(p));
            x1 = _mm_xor_si128(fold(x1, k512), load(p + 16));
            x2 = _mm_xor_si128(fold(x2, k512), load(p + 32));
            x3 = _mm_xor_si128(fold(x3, k512), load(p + 48));
            p += 64;
            n -= 64;
        }
        x = _mm_xor_si128(fold(x0, k128), x1);
        x = _mm_xor_si128(fold(x, k128), x2);
        x = _mm_xor_si128(fold(x, k128), x3);
    } else {
        x = _mm_xor_si128(load(p), start);
        p += 16;
        n -= 16;
    }
    while (n >= 16) {
        x = _mm_xor_si128(fold(x, k128), load(p));
        p += 16;
        n -= 16;
    }
    // The last block and the bytes after it, as a message of their own that
    // starts from a register of zero (zlib's value of all ones).
    alignas(16) uint8_t last[32];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), x);
    std::memcpy(last + 16, p, n);
    return static_cast<uint32_t>(::crc32(0xFFFFFFFFul, last, static_cast<uInt>(16 + n)));
}

}  // namespace

#endif

bool crc32_fold_available() {
#ifdef QX_CRC_FOLD
    static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return available;
#else
    return false;
#endif
}

uint32_t crc32_fold(uint32_t crc, const void* data, size_t n) {
#ifdef QX_CRC_FOLD
    if (n >= 16 && crc32_fold_available()) return fold_all(crc, static_cast<const uint8_t*>(data), n);
#endif
    const auto* p = static_cast<const Bytef*>(data);
    while (n > 0) {
        const uInt chunk = n > (1u << 30) ? (1u << 30) : static_cast<uInt>(n);
        crc = static_cast<uint32_t>(::crc32(crc, p, chunk));
        p += chunk;
        n -= chunk;
    }
    return crc;
}
