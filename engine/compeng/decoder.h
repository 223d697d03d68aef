// The lh5 decoder: blocks of three Huffman codes over an 8192-byte window.
// Its routines are the job's (lh5_job.h).
#pragma once

#include <cstdint>

#include "compeng/lh5.h"

// Why a decoding job stopped short.
enum DecodeFault : int {
    DECODE_OK = 0,
    DECODE_BAD_TABLE = 1,  // code lengths that do not form a code, or out of range
    DECODE_SHORT = 2,      // the data ended before the plain bytes were all produced
    DECODE_NO_METHOD = 3,  // no decode set for the job's method
    DECODE_WRITE = 4,      // the target took fewer bytes than were decoded (a full disk)
};

// Returned by lz_decode_char instead of a symbol when a block header is bad.
constexpr uint16_t LZ_DECODE_STOP = 0xFFFF;

