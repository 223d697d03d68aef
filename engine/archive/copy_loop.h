// The copy loop through which all member data moves between an archive and
// a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "archive/read_buffer.h"

// A block reader: delivers up to count bytes (items of size bytes, size is
// always 1 here) from source into dest and returns the number of bytes
// delivered (0 or less at the end of the data). The archive layer's tar_read
// has this shape with a TARFILE as source; a captureless lambda adapts it:
//   [](void* d, size_t s, size_t c, void* src, const char* t) -> long {
//       return static_cast<long>(tar_read(d, s, c, static_cast<TARFILE*>(src), t)); }
using BlockReader = long (*)(void* dest, size_t size, size_t count, void* source, const char* tag);

// Plain stream read: source is a FILE* (a member's own disk file).
long stream_read(void* dest, size_t size, size_t count, void* source, const char* tag);

// One read fills the archive's read buffer exactly.
constexpr size_t COPY_BLOCK = READ_BUFFER_SIZE;
constexpr size_t COPY_BLOCKS_PER_FILL = 32;  // a fill: what one refused write gives up
// Blocks held at once: a fill is read and written in turns of this many, so
// that a copy holds 512 KB rather than the 2 MB of a whole fill (a quarter
// of an archiving run's memory), with writes as large as before.
constexpr size_t COPY_BLOCKS_HELD = 8;

// Copies count bytes from source (read through reader, tag name) to the
// descriptor of dest at its current position (the stream is flushed first) in fills of 32 blocks,
// each read and written in turns of 8 blocks, each block with one
// descriptor write. A short write asks
// "Unable to write %u bytes. %s, retry ? [y/N]" or "Unable to write %u bytes,
// written %u bytes, retry ? [y/N]"; yes rewrites the block from the same
// position, anything else sets error 6 and drops the rest of this fill, but
// the remaining data is still read so the source ends after the copied data.
// A source that ends early ends the copy with error 4. Always returns 0;
// the outcome is in engine_state->error (0, 4 or 6).
int tar_copy(void* source, FILE* dest, uint64_t count, const char* name, BlockReader reader);
// The system's reason (errno) of the last failed write of tar_copy; 0 when
// its last copy wrote everything.
int copy_write_errno();
