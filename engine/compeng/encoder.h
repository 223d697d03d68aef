// The lh5 encoder: the match search over a sliding window (front half) and
// the block writer that codes its symbols with per-block Huffman codes (back
// half). Its routines are the job's (lh5_job.h).
#pragma once

#include <cstdint>

#include "compeng/lh5_job.h"

// What an encoding job came to, as compeng_encode_member reports it.
enum EncodeResult : int {
    ENCODE_OK = 0,           // out holds a complete stream, shorter than the input
    ENCODE_NOT_SMALLER = 1,  // the stream would not have been shorter than the
                             // input: out holds a cut stream that must not be
                             // stored as compressed data (store the file instead)
    ENCODE_SHORT_INPUT = 2,  // the input ended before the expected size: out
                             // codes fewer bytes than the member would claim
    ENCODE_BAD_SIZE = 3,     // a negative size; nothing was coded
};

// The block writer's queue at its full size.
constexpr uint16_t BLOCK_BUF_FULL_SIZE = 16384;

// The position symbol of a position value: its bit length (0 for 0).
inline int position_symbol(unsigned p) {
    int k = 0;
    while (p != 0) {
        ++k;
        p >>= 1;
    }
    return k;
}
