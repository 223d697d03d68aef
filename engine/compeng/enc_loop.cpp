// The encoding loop over the trie: literal or match, with one step of
// lookahead; and the job around either search.
#include "compeng/enc_search.h"
#include "compeng/encoder.h"
#include "compeng/pieces.h"

namespace {

// Codes the input through huf_output; returns the bytes read.
int lz_encode_trie(Lh5Job& job, FILE* source, uint32_t limit) {
    LzSearch& lz = job.lz;
    lz_search_start(job, source, limit);
    const int window_mask = lz.dict_size - 1;
    while (lz.remaining > 0 && !job.output_full) {
        const int last_len = lz.match_len;
        const int last_pos = lz.match_pos;
        lz_next_match(job);
        // No match may reach past the end of the input: the text beyond it
        // is padding or older bytes.
        if (lz.match_len > lz.remaining) lz.match_len = lz.remaining;
        if (lz.match_len > last_len || last_len < MIN_MATCH) {
            // A longer match starts here: the previous byte goes out alone.
            job.huf_output(lz.lz_text[lz.text_pos - 1], 0);
        } else {
            // The previous position's match; the position value is its
            // distance minus 1 (the match starts at text_pos - 1).
            job.huf_output(static_cast<uint16_t>(last_len + 256 - MIN_MATCH),
                           static_cast<uint16_t>((lz.text_pos - last_pos - 2) & window_mask));
            for (int k = last_len - 1; k > 0; --k) lz_next_match(job);
            if (lz.match_len > lz.remaining) lz.match_len = lz.remaining;
        }
    }
    return lz.read_total;
}

// A member coded in pieces, on this one job: each piece starts a block and
// a search of its own over the window before it, exactly as encode_piece
// codes it on its own, and the bit writer runs on across the pieces.
int lz_encode_pieces(Lh5Job& job, FILE* source, uint32_t limit) {
    uint8_t history[DICT_SIZE];
    int history_size = 0;
    int read = 0;
    uint32_t left = limit;
    while (left > 0 && !job.output_full) {
        const uint32_t length = left < static_cast<uint32_t>(CODING_PIECE) ? left : CODING_PIECE;
        const int got = lz_encode_piece(job, source, length, history, history_size);
        read += got;
        left -= length;
        if (static_cast<uint32_t>(got) < length || left == 0) break;
        history_size = piece_history(job, history);
        job.huf_close_block();
    }
    return read;
}

}  // namespace

void Lh5Job::lz_encode(COMPJOB* job) {
    in_file = job->in_file;
    out_file = job->out_file;
    plain_size = static_cast<uint32_t>(job->plain_size);
    packed_size = 0;
    output_full = 0;

    huf_encode_start();
    int read;
    switch (lz_search_allocated) {
        case LZ_SEARCH_TRIE: read = lz_encode_trie(*this, in_file, plain_size); break;
        default:
            read = plain_size > static_cast<uint32_t>(CODING_PIECE)
                       ? lz_encode_pieces(*this, in_file, plain_size)
                       : lz_encode_piece(*this, in_file, plain_size, nullptr, 0);
            break;
    }
    huf_encode_end();

    job->packed_size = static_cast<int32_t>(packed_size);
    job->plain_size = read;
}
