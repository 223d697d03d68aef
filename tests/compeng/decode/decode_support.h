// Helpers of the decoder tests: a bit sink for hand-made streams, a small
// block writer that codes a symbol list with real Huffman codes, a run
// through the decoding entry on temporary files and SHA-256.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/temp_stream.h"

using Bytes = std::vector<uint8_t>;

// Collects bits most significant first.
class BitSink {
public:
    void put(int n, uint32_t value);  // the low n (0..32) bits of value
    void put_ones(int n);
    Bytes finish();  // pads the last byte with zero bits
    size_t bit_length() const { return bits_; }

private:
    Bytes bytes_;
    uint32_t acc_ = 0;
    int pending_ = 0;
    size_t bits_ = 0;
};

// One literal/length symbol of a block; pos is used for c >= 256.
struct Sym {
    uint16_t c;
    uint16_t pos;
};
Sym lit(uint8_t byte);
Sym match(int length, int distance);  // distance 1..8192

// What a symbol list means: bytes before the data read as spaces.
Bytes model(const std::vector<Sym>& symbols);

// Writes one block with Huffman codes built by huf_make_tree (the tables
// must be allocated). The block holds exactly the given symbols.
void write_block(BitSink& sink, const std::vector<Sym>& symbols);

// A greedy LZ parse of data (window 8192, matches 3..256), for round trips.
std::vector<Sym> lz_parse(const Bytes& data);
// Codes data as blocks of at most block_symbols symbols.
Bytes lh5_compress(const Bytes& data, size_t block_symbols = 16000);

struct DecodeRun {
    int result = 0;
    int error = 0;  // engine_state->error afterwards
    Bytes out;
    std::string console;   // what the engine's report printed
    std::string progress;  // the progress display
    std::string stderr_text;
};

// Runs compeng_decode_member over packed (with packed_size, default its
// length) for plain bytes, with the progress display on or off.
DecodeRun decode(const Bytes& packed, int32_t plain, int32_t packed_size = -1, int progress_on = 0);

// SHA-256, fed piece by piece.
class Sha256 {
public:
    Sha256();
    void update(const uint8_t* data, size_t n);
    std::string hex();  // ends the message

private:
    void block(const uint8_t* p);
    uint32_t h_[8];
    uint8_t buf_[64];
    size_t used_ = 0;
    uint64_t length_ = 0;
};
std::string sha256_hex(const Bytes& data);

// Decodes like decode() into a stream that only hashes, for members too
// large to keep.
struct DigestRun {
    int result = 0;
    int error = 0;
    uint64_t length = 0;
    std::string sha;
};
DigestRun decode_digest(const Bytes& packed, int32_t plain, int32_t packed_size);
