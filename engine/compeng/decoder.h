// The lh5 decoder: blocks of three Huffman codes over an 8192-byte window.
#pragma once

#include <cstdint>

#include "compeng/lh5.h"

// Why a decoding job stopped short.
enum DecodeFault : int {
    DECODE_OK = 0,
    DECODE_BAD_TABLE = 1,  // code lengths that do not form a code, or out of range
    DECODE_SHORT = 2,      // the data ended before the plain bytes were all produced
    DECODE_NO_METHOD = 3,  // no decode set for the job's method
};

// Returned by lz_decode_char instead of a symbol when a block header is bad.
constexpr uint16_t LZ_DECODE_STOP = 0xFFFF;

// Number of literal/length symbols left in the current block.
extern uint16_t block_left;
// The first fault met by the current job (DECODE_OK while none).
extern int decode_fault;

// Decodes the job's packed bytes into at most plain_size bytes on the job's
// out_file (through job_write). Stops at the first fault and returns it;
// what was decoded before it has been written.
int lz_decode(COMPJOB* job);

void lz_decode_start();
uint16_t lz_decode_char();
uint16_t lz_decode_pos();
// Code lengths of the code-length (19, 5, 3) or position (14, 4, -1) code.
bool huf_read_pt_len(int nn, int nbit, int special);
// Code lengths of the literal/length code.
bool huf_read_c_len();
