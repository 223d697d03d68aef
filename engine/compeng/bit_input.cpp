#include <cstdio>

#include "compeng/decode_stream.h"
#include "compeng/lh5_job.h"

namespace {

// Reads the next chunk, at most the remaining budget. False when no real
// byte is left.
bool load_chunk(Lh5Job& job) {
    BitInput& in = job.bit_input;
    if (job.packed_size == 0 || (!job.in_file && !job.byte_source)) return false;
    const size_t want = job.packed_size < BIT_CHUNK ? job.packed_size : BIT_CHUNK;
    size_t got = 0;
    if (job.byte_source) {
        const long n = job.byte_source->read(in.chunk, want);
        got = n > 0 ? static_cast<size_t>(n) : 0;
    } else {
        got = std::fread(in.chunk, 1, want, job.in_file);
    }
    job.packed_size -= static_cast<uint32_t>(got);
    if (job.coded_bytes && got > 0) job.coded_bytes(got);
    if (got < want) {
        // The file is shorter than the member says: what is missing reads
        // as zero bits and shows up as an overrun if it is needed.
        in.file_short = 1;
        job.packed_size = 0;
    }
    in.next = in.chunk;
    in.end = in.chunk + got;
    return got > 0;
}

inline uint64_t load_be64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

void Lh5Job::bits_refill() {
    BitInput& in = bit_input;
    if (in.end - in.next >= 8) {
        // Whole bytes only advance the cursor; the part of the next byte that
        // lands below count is the same bits that its own load will OR in.
        in.bits |= load_be64(in.next) >> in.count;
        const int bytes = (63 - in.count) >> 3;
        in.next += bytes;
        in.count += bytes * 8;
        return;
    }
    // Up to 56 bits and no further: with 64 the decoder's next whole-word
    // load would have to go below the last bit, a shift by 64.
    while (in.count < 56) {
        if (in.next == in.end && !load_chunk(*this)) {
            // Past the real data: zero bits, which are already below count.
            ++in.phantom;
            in.count += 8;
            continue;
        }
        in.bits |= static_cast<uint64_t>(*in.next++) << (56 - in.count);
        in.count += 8;
    }
}

void Lh5Job::bits_start_input() {
    bit_input.bits = 0;
    bit_input.count = 0;
    bit_input.phantom = 0;
    bit_input.file_short = 0;
    bit_input.next = bit_input.end = bit_input.chunk;
    bits_refill();
}
