// The process-wide read buffer of archive reads, and the low-level writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class TARFILE;

// Size of the buffer, and of the copy loop's blocks that bypass it.
constexpr size_t READ_BUFFER_SIZE = 65488;

// Empties and unbinds the buffer.
void tar_reset_buffer();
// Unbinds the buffer when it holds data of archive (an archive object going away).
void tar_forget_buffer(const TARFILE* archive);
// Delivers up to count bytes of the archive into dest; fewer only at the end
// of the data. size matters only when the archive reads through plain stream
// calls; tag names the caller and has no effect.
long tar_read(void* dest, size_t size, size_t count, TARFILE* archive, const char* tag);
// whence 0 start, 1 logical position, 2 end. 0 when served inside the
// buffer, else the descriptor seek's result.
int64_t tar_lseek(TARFILE* archive, int64_t offset, int whence);
// The logical position.
int64_t tar_tell(TARFILE* archive);
// The next byte (0 to 255), or -1 at the end of the data.
int tar_getc(TARFILE* archive);
// Reads one line ended by CR (and drops the byte after the CR) into buf.
// Returns the number of bytes stored, -1 when the data ended first, 0 with
// the error set. A line that fills max - 1 bytes sets error 10 and throws
// EngineFault(FAULT_ARRAY_BOUNDS).
// line_end, when given, receives the byte after the CR (-1 at the end).
int tar_getline(TARFILE* archive, char* buf, int max, int* line_end = nullptr);
// One descriptor write of count bytes to stream; the write's result.
long zfwrite(const void* data, size_t size, size_t count, FILE* stream, const char* tag);

// Number of descriptor reads the buffer has made (for tests and benchmarks).
uint64_t read_buffer_fills();
