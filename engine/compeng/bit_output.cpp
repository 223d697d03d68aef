#include <cstdio>

#include "compeng/lh5.h"
#include "compeng/lh5_job.h"

void Lh5Job::bits_start_output() {
    bit_count = 8;
    bit_byte = 0;
    out_used = 0;
}

void Lh5Job::bits_flush_output() {
    if (out_used == 0) return;
    const size_t n = out_used;
    out_used = 0;
    if (std::fwrite(out_buffer, 1, n, out_file) != n) compeng_output_failed();
}

void Lh5Job::bits_put_code(int n, uint16_t x) {
    // Only the leftmost n bits are the caller's; anything below them would
    // spill into the next code.
    if (n <= 0)
        x = 0;
    else if (n < 16)
        x = static_cast<uint16_t>(x & (0xFFFFu << (16 - n)));
    while (n >= bit_count) {
        n -= bit_count;
        bit_byte = static_cast<uint8_t>(bit_byte + (x >> (16 - bit_count)));
        x = static_cast<uint16_t>(x << bit_count);
        if (packed_size < plain_size) {
            out_buffer[out_used++] = bit_byte;
            if (out_used == OUT_BUFFER_SIZE) bits_flush_output();
            ++packed_size;
        } else {
            // Compressed output may not grow past the plain size: the
            // encoder sees output_full and stops.
            output_full = 1;
        }
        bit_byte = 0;
        bit_count = 8;
    }
    bit_byte = static_cast<uint8_t>(bit_byte + (x >> (16 - bit_count)));
    bit_count = static_cast<uint8_t>(bit_count - n);
}

void Lh5Job::bits_put(int n, uint16_t x) {
    if (n <= 0) return;
    bits_put_code(n, n >= 16 ? x : static_cast<uint16_t>(x << (16 - n)));
}
