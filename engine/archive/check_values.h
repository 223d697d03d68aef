// The check values of our headers: CRC-32 (the polynomial and bit order of
// zlib's crc32, so that any tool can recompute them) over memory and over
// stretches of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Continues crc (0 to begin) over n bytes.
uint32_t crc32_update(uint32_t crc, const void* data, size_t n);
// CRC-32 of length bytes of stream from its current position; the stream is
// put back where it was. False when the bytes cannot all be read.
bool stream_crc32(FILE* stream, int64_t length, uint32_t* out);
// The same through the caller's buffer of buf_size bytes.
bool stream_crc32(FILE* stream, int64_t length, uint32_t* out, void* buf, size_t buf_size);
// The system's reason when the last stream_crc32 of this thread stopped at
// a read that failed (0 when it did not): a file that cannot be read is
// then no shorter file, and must not be stored as one.
int stream_crc32_read_error();
// The check value of two stretches one after the other, from the check
// values of each and the length of the second.
uint32_t crc32_join(uint32_t first, uint32_t second, int32_t second_length);
