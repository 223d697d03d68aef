// One coding job: everything the lh5 coder works on while it compresses or
// decompresses one member's data. A job is made per member and owns its
// tables and buffers; nothing of the coder is shared between jobs, so jobs on
// different threads run side by side.
//
// The routines are the job's own. Their bodies live in the files named for
// them: the tables (huf_tables.cpp, huf_make_table.cpp, huf_make_tree.cpp),
// the bit reader and writer (bit_input.cpp, bit_output.cpp), the decoder
// (decoder.cpp, block_tables.cpp), the progress display (progress.cpp,
// job_io.cpp), the block writer (block_writer.cpp, enc_code_lengths.cpp) and
// the match searches and encoding loop (match_search.cpp,
// enc_chain_search.cpp, enc_loop.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "compeng/bit_input.h"
#include "compeng/coder_settings.h"
#include "compeng/decode_tables.h"
#include "compeng/enc_chains.h"
#include "compeng/enc_optimal.h"
#include "compeng/enc_search.h"
#include "compeng/lh5.h"

struct DecodeSource;
struct DecodeSink;

struct Lh5Job {
    explicit Lh5Job(const CoderSettings& settings = CoderSettings());
    // Releases whatever the job still holds, also when it was left by an
    // exit request.
    ~Lh5Job();
    Lh5Job(const Lh5Job&) = delete;
    Lh5Job& operator=(const Lh5Job&) = delete;

    // --- The eleven Huffman tables ---
    // Each is a heap block that exists only while the job runs, allocated
    // under its own name so that a memory shortage names it.
    uint16_t* p_left = nullptr;   // [NODE_ENTRIES] tree child on a 0 bit
    uint16_t* p_right = nullptr;  // [NODE_ENTRIES] tree child on a 1 bit
    uint8_t* p_len = nullptr;     // [LIT_SYMBOLS] literal/length code lengths
    uint8_t* ppt_len = nullptr;   // [PT_LEN_ENTRIES] code-length, later position code lengths
    uint16_t* c_freq = nullptr;   // [NODE_ENTRIES] literal/length frequencies, then tree nodes
    // [C_TABLE_ENTRIES] kept with the set; the decoder's literal/length and
    // position lookups live in decode_tables (symbol and length in one entry).
    uint16_t* c_table = nullptr;
    uint16_t* c_code = nullptr;   // [LIT_SYMBOLS] literal/length code words
    uint16_t* p_freq = nullptr;   // [P_FREQ_ENTRIES] position frequencies
    uint16_t* pttable = nullptr;  // [PT_TABLE_ENTRIES] code-length decode table
    uint16_t* pt_code = nullptr;  // [PT_LEN_ENTRIES] code-length or position code words
    uint16_t* t_freq = nullptr;   // [T_FREQ_ENTRIES] code-length frequencies

    // Allocates all eleven (contents undefined); a shortage ends the process
    // through alloc_check. huf_free_tables frees what is there; safe twice.
    void huf_alloc_tables();
    void huf_free_tables();

    // Builds a length-limited (16 bits) canonical Huffman code for the n
    // symbols whose frequencies are freq[0..n-1]; freq must have room for
    // n - 1 more entries (internal nodes). Fills len[0..n-1] and code[0..n-1]
    // (code words left-aligned in 16 bits) and returns the root node. With
    // fewer than two used symbols it returns the only used symbol (0 when
    // none), whose length and code are 0: the caller then sends that symbol
    // instead of a code. A tree cut to 16 levels is reported with "17" on
    // the standard error stream, unless the code is only being weighed
    // (report_deep false) and will not be sent.
    int16_t huf_make_tree(int n, uint16_t* freq, uint8_t* len, uint16_t* code, bool report_deep = true);

    // Builds the decode table for nchar code lengths: table (2^tablebits
    // entries) maps the next tablebits bits to a symbol, or to a tree node in
    // p_left/p_right for longer codes. Returns false, with the table filled
    // harmlessly (every entry symbol 0), when the lengths do not form exactly
    // one complete prefix code; the failure is reported with compeng_error.
    // Lengths that are all 0 are no code at all, which a block may send for
    // an alphabet it never uses: the table is built so that every lookup
    // ends in a node with no symbol (number nchar), and only a block that
    // does read a symbol through it fails.
    bool huf_make_table(int nchar, const uint8_t* bitlen, int tablebits, uint16_t* table);

    // --- The job's streams and sizes, copied from its COMPJOB ---
    // Decoding: packed_size is the number of input bytes that may still be
    // read. Encoding: packed_size counts bytes written; plain_size is the
    // input size, which the output may not reach past.
    FILE* in_file = nullptr;
    FILE* out_file = nullptr;
    // In place of the two files when set (decode_stream.h): the packed bytes
    // come from byte_source, the plain bytes go to byte_sink.
    DecodeSource* byte_source = nullptr;
    DecodeSink* byte_sink = nullptr;
    int sink_failed = 0;  // the sink refused bytes: the job stops there
    uint32_t packed_size = 0;
    uint32_t plain_size = 0;
    int output_full = 0;  // set when the writer dropped a byte at plain_size

    // --- Bit reader (decoding) ---
    BitInput bit_input;
    // Resets the reader and fills the window.
    void bits_start_input();
    // Tops the buffer up to at least 56 valid bits.
    void bits_refill();
    // The next 16 input bits.
    uint16_t bit_window() const { return static_cast<uint16_t>(bit_input.bits >> 48); }
    // Consumes n (0..16) bits.
    void bits_fill(int n) {
        bit_input.bits <<= n;
        bit_input.count -= n;
        if (bit_input.count < 16) bits_refill();
    }
    // Returns the next n (0..16) bits and consumes them; 0 for n = 0.
    uint16_t bits_get(int n) {
        if (n <= 0) return 0;
        const uint16_t x = static_cast<uint16_t>(bit_input.bits >> (64 - n));
        bits_fill(n);
        return x;
    }
    // True when more bits were consumed than the input really held: the data
    // ended early (or was corrupt) and zero bits stood in for it.
    bool bits_overrun() const {
        return static_cast<uint64_t>(bit_input.phantom) * 8 > static_cast<uint64_t>(bit_input.count);
    }

    // --- Bit writer (encoding) ---
    // bit_byte is the partial output byte (filled from its top bit),
    // bit_count the number of its bits still free (1 to 8).
    uint8_t bit_byte = 0;
    uint8_t bit_count = 8;
    // Whole output bytes wait here and go to out_file in one write when it
    // is full and at the end, instead of one stream call a byte.
    static constexpr size_t OUT_BUFFER_SIZE = 4096;
    uint8_t out_buffer[OUT_BUFFER_SIZE];
    size_t out_used = 0;
    void bits_start_output();
    // Writes the leftmost n (0..16) bits of x.
    void bits_put_code(int n, uint16_t x);
    // Writes the rightmost n (0..16) bits of x.
    void bits_put(int n, uint16_t x);
    // Hands the bytes written so far to out_file (the partial byte stays).
    void bits_flush_output();

    // --- Decoder ---
    uint16_t block_left = 0;  // literal/length symbols left in the current block
    int decode_fault = 0;     // the first fault met (a DecodeFault; DECODE_OK while none)
    // The current block's literal/length and position codes as the decoder
    // looks them up (decode_tables.h); made by lz_decode_start.
    std::unique_ptr<DecodeTables> decode_tables;

    // Decodes the job's packed bytes into at most plain_size bytes on the
    // job's out_file (through job_write). Stops at the first fault and
    // returns it; only bytes decoded before it have been written.
    int lz_decode(COMPJOB* job);
    void lz_decode_start();
    // Reads a block's symbol count and its three code tables; false when a
    // table is bad (decode_fault says so).
    bool lz_read_block_header();
    // A symbol was met that the block's code does not have (a table of no
    // lengths at all): the job fails. Returns false.
    bool lz_code_missing();
    // The next literal/length symbol; LZ_DECODE_STOP when a block header is bad.
    uint16_t lz_decode_char();
    uint16_t lz_decode_pos();
    // Code lengths of the code-length (19, 5, 3) or position (14, 4, -1) code.
    bool huf_read_pt_len(int nn, int nbit, int special);
    // Code lengths of the literal/length code.
    bool huf_read_c_len();

    // --- Progress display and the paths of the plain data ---
    int progress_on = 0;
    // Counted in 64 bits so that a member near 2 GiB cannot overflow them.
    int64_t progress_bytes = 0;  // plain bytes counted since progress_start
    int64_t progress_step = 0;   // bytes per mark; 0 = no marks
    int64_t progress_next = 0;   // progress_bytes at which the next mark is due
    // The run's count of coded bytes (null: none), told of the plain bytes
    // job_read reads and of the stored bytes the bit reader loads.
    CodedBytesHook coded_bytes = nullptr;

    // Reads up to n bytes with one buffered read, counts them for progress
    // and returns the count read.
    int job_read(void* buf, int n, FILE* file);
    // Counts n bytes for progress, then writes them when file is present.
    // False when the stream took fewer bytes (a full disk): decode_fault is
    // then DECODE_WRITE and write_errno says why. The member fails, not the
    // run: a later, smaller member may still fit.
    bool job_write(const void* buf, int n, FILE* file);
    int write_errno = 0;
    void progress_start(const char* name, int32_t size, const char* verb);
    // Prints the marks that have come due since the last call.
    void progress_tick();
    void progress_done(const char* name, const char* verb);
    void progress_done_pct(const char* name, const char* verb, int pct);

    // --- Block writer (encoding) ---
    uint8_t* block_buf = nullptr;  // queued symbols of the current block
    uint16_t block_buf_size = 0;
    uint16_t block_pos = 0;  // next free byte of block_buf
    uint16_t flag_pos = 0;   // flag byte of the current group of eight symbols
    uint16_t flag_mask = 0;  // bit of the current symbol in it; 0 before the first
    // Whether each block's literal/length code is chosen for the fewest bits
    // with its head (tuned_frequencies, block_cost.h) rather than built from
    // the counts alone: the strongest level's choice.
    bool tune_codes = false;

    // The queue: first_size bytes (16384 by default), fewer when memory is
    // short (never fewer than 4096); null when none could be had.
    uint8_t* huf_alloc_buf(uint16_t first_size = 16384);
    void huf_free_buf();
    // Starts the job's output: empty frequencies and queue, bit writer reset.
    void huf_encode_start();
    // Queues one symbol: c a literal byte (0..255) or a match of length
    // c - 253 (256..509) whose position value (distance - 1) is p. Sends a
    // block when the queue is nearly full; does nothing once output_full is set.
    void huf_output(uint16_t c, uint16_t p);
    // Sends the last block and pads the last byte with zero bits.
    void huf_encode_end();
    // Codes the queued symbols as one block and empties the queue's counts.
    void huf_send_block();
    // Ends the current block where the coder chooses (a piece or a parse
    // chunk ends): sends what is queued, if anything, and starts the queue
    // afresh. Nothing once output_full is set.
    void huf_close_block();
    void huf_encode_char(int c);
    void huf_encode_pos(unsigned p);
    // Frequencies of the code-length symbols that describe p_len, in t_freq.
    void huf_count_t_freq();
    // p_len through the code-length code (ppt_len / pt_code).
    void huf_write_c_len();
    // ppt_len[0..n-1] with a count field of nbit bits; after `special`
    // lengths a 2-bit run of zero lengths follows (special -1: none).
    void huf_write_pt_len(int n, int nbit, int special);

    // --- Match search and encoding loop ---
    int lz_search_kind;                          // the search the next lz_encode_alloc sets up
    int lz_search_allocated = LZ_SEARCH_CHAINS;  // the one it set up
    LzSearch lz;                                 // the trie
    ChainSearch cs;                              // the hash chains
    OptimalSearch os;                            // the strongest level

    // Obtains the working memory of the search lz_search_kind names and the
    // block writer's queue for the window of 2^first_dict_bits bytes (13, or
    // 12 to start smaller). Without memory it retries with a window half the
    // size, down to 4096 bytes; below that the process ends with status 207.
    // Returns the method number of the window it got: 5 for 8192 bytes, 4
    // for 4096 (both decode as method 5). plain_bound, when known, is the
    // most the job will code: the strongest level sets up no more than that.
    int lz_encode_alloc(int method, int first_dict_bits = DICT_BITS, uint32_t plain_bound = UINT32_MAX);
    // Releases everything lz_encode_alloc obtained; safe to call twice.
    void lz_encode_free();
    // log2 of the window that lz_encode_alloc obtained (0 when none).
    int lz_encode_dict_bits() const;
    // Codes job->in_file onto job->out_file, reading at most job->plain_size
    // bytes. On return job->packed_size holds the bytes written and
    // job->plain_size the bytes read. The output never grows past the input
    // size: when it would, output_full is set and the stream is cut there.
    // Needs huf_alloc_tables and lz_encode_alloc first.
    void lz_encode(COMPJOB* job);
};
