// The lowest layer of the lh5 coder, shared by the decoder and the encoder:
// the alphabet constants, the job record and the engine's two report
// routines. Everything a job works on lives in its Lh5Job (lh5_job.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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

// The engine's reports on the standard error stream.
void compeng_error(const char* subject, const char* message);
[[noreturn]] void compeng_fatal(const char* message);
// While set (per thread), compeng_error appends its line to *into instead of
// printing it. Returns the previous setting.
std::string* compeng_capture_reports(std::string* into);
