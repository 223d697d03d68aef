// A large member's stream is coded in pieces of a fixed size: each piece's
// matches reach back into the window before it, but none runs on into the
// next piece, and each piece ends its last block. The stream is one ordinary
// lh5 stream, which any reader decodes; what the pieces buy is that they can
// be coded on different threads and joined bit for bit into exactly the
// stream one thread makes, whatever the number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "compeng/coder_settings.h"

// Plain bytes of every piece but the last. Part of what the stream looks
// like, so it never depends on the machine or the thread count.
constexpr int32_t CODING_PIECE = 256 * 1024;

// True when a member of size bytes coded with settings is coded in pieces.
// The trie codes a member whole.
bool codes_in_pieces(int32_t size, const CoderSettings& settings);
// The number of pieces of such a member.
int piece_count(int32_t size);

// One piece's share of the stream, as encode_piece wrote it: bytes whole
// bytes, then tail_bits (0 to 7) bits at the top of tail, which it keeps.
struct CodedPiece {
    int64_t bytes = 0;
    uint8_t tail = 0;
    int tail_bits = 0;
    int32_t read = 0;  // plain bytes coded; fewer than asked when the input ended
};

// Codes length plain bytes of in (from its position) as one piece onto out.
// history is the window of plain bytes just before the piece (history_size
// of them, up to the window size; none for the first piece).
void encode_piece(FILE* in, FILE* out, int32_t length, const uint8_t* history, int history_size,
                  const CoderSettings& settings, CodedPiece* piece);

struct Lh5Job;
// Inside the coder: codes length bytes of in through job's block writer with
// the search the job set up (hash chains or the strongest level's), the
// window before them being history; returns the bytes read. piece_history
// then gives the window after them (into dest, the window's size) and its
// length. One job coding the pieces in turn, and encode_piece coding each on
// a job of its own, make the same stream.
int lz_encode_piece(Lh5Job& job, FILE* in, uint32_t length, const uint8_t* history, int history_size);
int piece_history(const Lh5Job& job, uint8_t* dest);

// Joins pieces bit for bit into one stream on out, in their order.
class PieceJoin {
public:
    explicit PieceJoin(FILE* out) : out_(out) {}
    // Appends a piece whose whole bytes are read from from's position. False
    // when they cannot all be read, or out refused bytes.
    bool append(FILE* from, const CodedPiece& piece);
    // Writes the last partial byte, its free bits zero. False on a write error.
    bool finish();
    // Bytes the joined stream has (or will have once finished).
    int64_t stream_size() const { return written_ + (held_bits_ > 0 ? 1 : 0); }

private:
    bool put(const uint8_t* data, size_t n);
    FILE* out_;
    uint8_t held_ = 0;   // bits not yet a whole byte, at the top
    int held_bits_ = 0;  // 0 to 7
    int64_t written_ = 0;
};
