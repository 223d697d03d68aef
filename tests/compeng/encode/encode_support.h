// Helpers of the encoder tests: temporary streams, runs through the encoding
// and decoding entries, a direct run of the block writer over a symbol list,
// and generators of test data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "compeng/encoder.h"
#include "support/file_bytes.h"
#include "support/temp_stream.h"

using Bytes = std::vector<uint8_t>;

struct EncodeRun {
    int result = -1;
    Bytes packed;
};

// compeng_encode_member over data, claiming size bytes (default: all), with
// the settings of the run (search kind, progress).
constexpr int64_t WHOLE_SIZE = -(int64_t{1} << 40);
EncodeRun encode(const Bytes& data, int64_t size = WHOLE_SIZE);
// The same job with the window that lz_encode_alloc gets when asked for
// 2^dict_bits bytes; returns the method number it reported in method.
EncodeRun encode_with_window(const Bytes& data, int dict_bits, int* method);

struct DecodeResult {
    int result = -1;
    Bytes out;
};
DecodeResult decode(const Bytes& packed, int32_t plain);

// One literal/length symbol; pos is the position value (distance - 1) of a
// match (c >= 256).
struct Sym {
    uint16_t c;
    uint16_t pos;
};
inline Sym lit(uint8_t b) { return {b, 0}; }
inline Sym match(int length, int distance) {
    return {static_cast<uint16_t>(length + 253), static_cast<uint16_t>(distance - 1)};
}

// Codes the symbols with huf_encode_start / huf_output / huf_encode_end,
// with an output limit far above the result and a queue of queue_size
// bytes (or the nearest size huf_alloc_buf tries below it).
Bytes code_symbols(const std::vector<Sym>& symbols, uint16_t queue_size = BLOCK_BUF_FULL_SIZE);
// The symbols of a stream, read with the decoder's own routines, until they
// stand for plain bytes (or the stream fails).
std::vector<Sym> parse_stream(const Bytes& packed, int32_t plain);
// The bytes the symbols stand for (the window starts as spaces).
Bytes expand(const std::vector<Sym>& symbols);

// Deterministic data.
Bytes random_bytes(size_t n, uint32_t seed);
Bytes text_bytes(size_t n, uint32_t seed);  // words from a small vocabulary
// Literals 'A', 'B', ... counted along the Fibonacci series (19 of them, in
// a shuffled order): their code is a tree deeper than 16 levels.
std::vector<Sym> fibonacci_literals();
Bytes run_bytes(size_t n, uint8_t b);

// Selects a match search for the life of the object.
class SearchScope {
public:
    explicit SearchScope(int kind);
    ~SearchScope();
    SearchScope(const SearchScope&) = delete;
    SearchScope& operator=(const SearchScope&) = delete;

private:
    int previous_;
};
// Every search, for tests that run with each.
constexpr int SEARCH_KINDS[] = {LZ_SEARCH_CHAINS, LZ_SEARCH_TRIE, LZ_SEARCH_OPTIMAL};
const char* search_name(int kind);

// A job for tests that drive the coder's routines themselves: its tables
// are allocated and its bit writer has no practical output limit.
struct TestJob : Lh5Job {
    TestJob();
    // Points the bit writer at out with no practical output limit.
    void open_writer(FILE* out);
    // What f writes through this job's bit writer (bits_put,
    // huf_write_pt_len, ...), as a text of '0' and '1' without the padding
    // of the last byte.
    std::string capture_bits(const std::function<void()>& f);
};
