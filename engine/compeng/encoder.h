// The lh5 encoder: the match search over a sliding window (front half) and
// the block writer that codes its symbols with per-block Huffman codes (back
// half). Like the rest of the coder its state is module-wide: one job at a
// time.
#pragma once

#include <cstdint>

#include "compeng/lh5.h"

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

// --- Match search and encoding loop ---

// The two match searches. Both write the same stream format; the trie
// always finds the longest match in the window (from a recent source), the
// hash chains try a bounded number of candidates and, on ordinary files,
// run about twice as fast for a stream about half a percent longer.
enum LzSearchKind : int {
    LZ_SEARCH_CHAINS = 0,  // the default
    LZ_SEARCH_TRIE = 1,
};
// The search that the next lz_encode_alloc sets up.
extern int lz_search_kind;

// Obtains the working memory of the search lz_search_kind names and the
// block writer's queue for the
// window of 2^first_dict_bits bytes (13, or 12 to start smaller). Without
// memory it retries with a window half the size, down to 4096 bytes; below
// that the process ends with status 207. Returns the method number of the
// window it got: 5 for 8192 bytes, 4 for 4096 (both decode as method 5).
int lz_encode_alloc(int method, int first_dict_bits = DICT_BITS);
// Releases everything lz_encode_alloc obtained; safe to call twice.
void lz_encode_free();
// log2 of the window that lz_encode_alloc obtained (0 when none).
int lz_encode_dict_bits();

// Codes job->in_file onto job->out_file, reading at most job->plain_size
// bytes. On return job->packed_size holds the bytes written and
// job->plain_size the bytes read. The output never grows past the input
// size: when it would, output_full is set and the stream is cut there.
// Needs huf_alloc_tables and lz_encode_alloc first.
void lz_encode(COMPJOB* job);

// --- Block writer ---

// The queue of the current block: 16384 bytes, fewer when memory is short
// (never fewer than 4096). huf_alloc_buf returns null when none could be had.
constexpr uint16_t BLOCK_BUF_FULL_SIZE = 16384;
extern uint8_t* block_buf;
extern uint16_t block_buf_size;
uint8_t* huf_alloc_buf(uint16_t first_size = BLOCK_BUF_FULL_SIZE);
void huf_free_buf();

// Starts a job's output: empty frequencies and queue, bit writer reset.
void huf_encode_start();
// Queues one symbol: c a literal byte (0..255) or a match of length c - 253
// (256..509) whose position value (distance - 1) is p. Sends a block when the
// queue is nearly full; does nothing once output_full is set.
void huf_output(uint16_t c, uint16_t p);
// Sends the last block and pads the last byte with zero bits.
void huf_encode_end();
// Codes the queued symbols as one block and empties the queue's counts.
void huf_send_block();

// The position symbol of a position value: its bit length (0 for 0).
inline int position_symbol(unsigned p) {
    int k = 0;
    while (p != 0) {
        ++k;
        p >>= 1;
    }
    return k;
}

// --- Code-length tables of a block (from p_len, ppt_len and pt_code) ---

// Frequencies of the code-length symbols that describe p_len, in t_freq.
void huf_count_t_freq();
// p_len through the code-length code (ppt_len / pt_code).
void huf_write_c_len();
// ppt_len[0..n-1] with a count field of nbit bits; after `special` lengths a
// 2-bit run of zero lengths follows (special -1: none).
void huf_write_pt_len(int n, int nbit, int special);
