// The lowest layer of the lh5 coder, shared by the decoder and the encoder:
// alphabet constants, the job record, the eleven Huffman tables, the bit
// writer, the code constructions and the engine's two report routines.
// All of it is module-wide: the engine runs one job at a time.
#pragma once

#include <cstdint>
#include <cstdio>

// Alphabets and stream constants; fixed by the stream format.
constexpr int DICT_BITS = 13;                  // 8192-byte window
constexpr int DICT_SIZE = 1 << DICT_BITS;
constexpr int MAX_MATCH = 256;
constexpr int MIN_MATCH = 3;
constexpr int LIT_SYMBOLS = 510;               // 0..255 literals, 256..509 match lengths 3..256
constexpr int POS_SYMBOLS = 14;                // bit length of a position value
constexpr int LEN_SYMBOLS = 19;                // code-length alphabet
constexpr int LIT_COUNT_BITS = 9;
constexpr int LEN_COUNT_BITS = 5;
constexpr int POS_COUNT_BITS = 4;
constexpr int LEN_SPECIAL = 3;                 // after this many code-length lengths a 2-bit zero run follows
constexpr int LIT_TABLE_BITS = 12;             // direct table of the literal/length code
constexpr int PT_TABLE_BITS = 8;               // direct table of the code-length and position codes
constexpr int MAX_CODE_BITS = 16;              // longest code

// Table sizes, in entries.
constexpr int NODE_ENTRIES = 2 * LIT_SYMBOLS - 1;        // 1019: p_left, p_right, c_freq
constexpr int PT_LEN_ENTRIES = 128;                      // ppt_len, pt_code
constexpr int C_TABLE_ENTRIES = 1 << LIT_TABLE_BITS;     // 4096
constexpr int PT_TABLE_ENTRIES = 1 << PT_TABLE_BITS;     // 256
constexpr int P_FREQ_ENTRIES = 2 * POS_SYMBOLS - 1;      // 27
constexpr int T_FREQ_ENTRIES = 2 * LEN_SYMBOLS - 1;      // 37

// The only coding method of the engine.
constexpr int LH5_METHOD = 5;

// Parameter block of one compression or decompression job.
struct COMPJOB {
    FILE* in_file;       // compressed data when decoding, plain data when encoding
    FILE* out_file;
    int32_t plain_size;  // bytes to produce (decoding); input size, on return bytes read (encoding)
    int32_t packed_size; // bytes available (decoding); on return bytes written (encoding)
    int dict_bits;
    int method;
};

// The eleven Huffman tables; each is a heap block that exists only while a
// job runs, allocated under its own name so that a memory shortage names it.
extern uint16_t* p_left;   // [NODE_ENTRIES] tree child on a 0 bit
extern uint16_t* p_right;  // [NODE_ENTRIES] tree child on a 1 bit
extern uint8_t* p_len;     // [LIT_SYMBOLS] literal/length code lengths
extern uint8_t* ppt_len;   // [PT_LEN_ENTRIES] code-length, later position code lengths
extern uint16_t* c_freq;   // [NODE_ENTRIES] literal/length frequencies, then tree nodes
extern uint16_t* c_table;  // [C_TABLE_ENTRIES] literal/length decode table
extern uint16_t* c_code;   // [LIT_SYMBOLS] literal/length code words
extern uint16_t* p_freq;   // [P_FREQ_ENTRIES] position frequencies
extern uint16_t* pttable;  // [PT_TABLE_ENTRIES] code-length, later position decode table
extern uint16_t* pt_code;  // [PT_LEN_ENTRIES] code-length or position code words
extern uint16_t* t_freq;   // [T_FREQ_ENTRIES] code-length frequencies

// Allocates all eleven (contents undefined); a shortage ends the process
// through alloc_check. huf_free_tables frees what is there; safe twice.
void huf_alloc_tables();
void huf_free_tables();

// Module-wide job fields, copied from the COMPJOB by the job entry.
// Decoding: packed_size is the number of input bytes that may still be read.
// Encoding: packed_size counts bytes written; plain_size is the input size,
// which the output may not reach past.
extern FILE* in_file;
extern FILE* out_file;
extern uint32_t packed_size;
extern uint32_t plain_size;
extern int output_full;    // set when the writer dropped a byte at plain_size

// Bit writer. bit_byte is the partial output byte (filled from its top bit),
// bit_count the number of its bits still free (1 to 8).
extern uint8_t bit_byte;
extern uint8_t bit_count;
void bits_start_output();
// Writes the leftmost n (0..16) bits of x.
void bits_put_code(int n, uint16_t x);
// Writes the rightmost n (0..16) bits of x.
void bits_put(int n, uint16_t x);

// Builds a length-limited (16 bits) canonical Huffman code for the n symbols
// whose frequencies are freq[0..n-1]; freq must have room for n - 1 more
// entries (internal nodes). Fills len[0..n-1] and code[0..n-1] (code words
// left-aligned in 16 bits) and returns the root node. With fewer than two
// used symbols it returns the only used symbol (0 when none), whose length
// and code are 0: the caller then sends that symbol instead of a code.
int16_t huf_make_tree(int n, uint16_t* freq, uint8_t* len, uint16_t* code);

// Builds the decode table for nchar code lengths: table (2^tablebits entries)
// maps the next tablebits bits to a symbol, or to a tree node in
// p_left/p_right for longer codes. Returns false, with the table filled
// harmlessly (every entry symbol 0), when the lengths do not form exactly one
// complete prefix code; the failure is reported with compeng_error.
bool huf_make_table(int nchar, const uint8_t* bitlen, int tablebits, uint16_t* table);

// The engine's reports on the standard error stream.
void compeng_error(const char* subject, const char* message);
[[noreturn]] void compeng_fatal(const char* message);
