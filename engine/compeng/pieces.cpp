/*
 * Codes a stretch of plain data on a job of its own and joins the coded pieces into one bit
 * stream. encode_piece leaves whole bytes in its output file and up to seven loose bits in the
 * CodedPiece; PieceJoin::append shifts each piece up against the bits still held from earlier
 * ones. Pieces must be appended in stream order, and finish comes last because it pads the final
 * byte.
 */
#include "compeng/pieces.h"

#include "compeng/enc_chains.h"
#include "compeng/enc_optimal.h"
#include "compeng/encoder.h"

bool codes_in_pieces(int32_t size, const CoderSettings& settings) {
    return settings.lz_search_kind != LZ_SEARCH_TRIE && size > CODING_PIECE;
}

int lz_encode_piece(Lh5Job& job, FILE* in, uint32_t length, const uint8_t* history, int history_size) {
    return job.lz_search_allocated == LZ_SEARCH_OPTIMAL
               ? lz_encode_optimal(job, in, length, history, history_size)
               : lz_encode_chains(job, in, length, history, history_size);
}

// The window sits in job.os or job.cs depending on the search, so this test must match the one in
// lz_encode_piece.
int piece_history(const Lh5Job& job, uint8_t* dest) {
    return job.lz_search_allocated == LZ_SEARCH_OPTIMAL ? optimal_search_history(job.os, dest)
                                                        : chain_search_history(job.cs, dest);
}

int piece_count(int32_t size) {
    if (size <= 0) return 1;
    // Rounds up in 64 bits, as the sum can pass the int32_t range: 262145 bytes give 524288 /
    // 262144 = 2 pieces.
    return static_cast<int>((static_cast<int64_t>(size) + CODING_PIECE - 1) / CODING_PIECE);
}

void encode_piece(FILE* in, FILE* out, int32_t length, const uint8_t* history, int history_size,
                  const CoderSettings& settings, CodedPiece* piece) {
    Lh5Job job(settings);
    job.huf_alloc_tables();
    job.lz_encode_alloc(LH5_METHOD, DICT_BITS, static_cast<uint32_t>(length));
    job.out_file = out;
    // The piece is never cut: whether the whole stream is worth keeping is
    // decided once the pieces are joined.
    job.plain_size = UINT32_MAX;
    job.huf_encode_start();
    piece->read = lz_encode_piece(job, in, static_cast<uint32_t>(length), history, history_size);
    job.huf_close_block();
    job.bits_flush_output();
    piece->bytes = job.packed_size;
    piece->tail = job.bit_byte;
    // bit_count is the number of free bits in bit_byte: 8 means no tail, 3 means five bits to
    // carry over.
    piece->tail_bits = 8 - job.bit_count;
}

bool PieceJoin::put(const uint8_t* data, size_t n) {
    if (n == 0) return true;
    if (std::fwrite(data, 1, n, out_) != n) return false;
    written_ += static_cast<int64_t>(n);
    return true;
}

bool PieceJoin::append(FILE* from, const CodedPiece& piece) {
    uint8_t chunk[16384];
    int64_t left = piece.bytes;
    while (left > 0) {
        const size_t n = left < static_cast<int64_t>(sizeof chunk) ? static_cast<size_t>(left) : sizeof chunk;
        if (std::fread(chunk, 1, n, from) != n) return false;
        left -= static_cast<int64_t>(n);
        if (held_bits_ > 0) {
            // Every byte lands held_bits_ further on: its top part completes
            // the held byte, its low part starts the next one.
            const int shift = held_bits_;
            // With three bits 101 held (0xA0), byte 0xFF goes out as 0xBF and leaves 0xE0 as the
            // carry.
            uint8_t carry = held_;
            for (size_t i = 0; i < n; ++i) {
                const uint8_t b = chunk[i];
                chunk[i] = static_cast<uint8_t>(carry | (b >> shift));
                carry = static_cast<uint8_t>(b << (8 - shift));
            }
            held_ = carry;
        }
        if (!put(chunk, n)) return false;
    }
    if (piece.tail_bits > 0) {
        const int total = held_bits_ + piece.tail_bits;
        const uint8_t combined = static_cast<uint8_t>(held_ | (piece.tail >> held_bits_));
        if (total >= 8) {
            if (!put(&combined, 1)) return false;
            // Five held bits and a six-bit tail make 11: one byte goes out and the tail's last
            // three bits move to the top. A tail has at most 7 bits, so held_bits_ is at least 1
            // here and the shift stays below 8.
            held_ = static_cast<uint8_t>(piece.tail << (8 - held_bits_));
            held_bits_ = total - 8;
        } else {
            held_ = combined;
            held_bits_ = total;
        }
    }
    return true;
}

// The held bits are cleared before the write, so a second call writes nothing and stream_size does
// not count the byte twice.
bool PieceJoin::finish() {
    if (held_bits_ == 0) return true;
    const uint8_t last = held_;
    held_ = 0;
    held_bits_ = 0;
    return put(&last, 1);
}
