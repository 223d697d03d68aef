// Members compressed ahead of their turn on worker threads (qxeng a -j N).
// The adding pass queues each file it will write; workers compress the
// queued files, oldest first, into temporary files of their own (a large
// file in pieces that several workers share); when the pass comes to write
// a member it takes the finished stream instead of compressing, and codes
// pieces of it itself while any are left to start. Everything but the compression itself (opening files, making
// temporary names, writing the archive, every message) stays on the pass's
// thread, so the archive is the same, byte for byte, as without workers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "compeng/coder_settings.h"

// A stream compressed ahead: in memory when it is small and the platform
// can read a stream from memory, else in a temporary file without a name
// (no walk meets it, and closing it removes it). The taker owns the file
// and, once it has closed it, frees memory.
struct AheadStream {
    FILE* packed = nullptr;     // the compressed stream, at its start
    char* memory = nullptr;     // the bytes packed reads, when in memory (std::free)
    int64_t packed_size = -1;   // its length; -1 when it could not be told
    int coded = 0;              // compeng_encode_member's result
    bool has_file_crc = false;  // the check value of the file's bytes, taken by the worker
    uint32_t file_crc = 0;
    bool has_packed_crc = false;  // the check value of the whole stream
    uint32_t packed_crc = 0;
};

// Starts threads workers (nothing when fewer than 2) that compress with
// settings (their progress display stays off).
void compress_ahead_begin(int threads, const CoderSettings& settings);
// Stops the workers and discards every stream nobody took.
void compress_ahead_end();
bool compress_ahead_on();
// How many files the pass may look ahead of the one it writes: enough to
// keep every worker busy, few enough for their temporary files.
size_t compress_ahead_depth();
// Queues the compression of size bytes of the file at path. The worker
// opens it and a temporary file; when either cannot be opened the member
// is compressed in its turn, which reports the failure as it always does.
bool compress_ahead_queue(const char* path, int32_t size);
// The stream queued for path and size, once it is finished. Streams queued
// before it that were not taken are discarded. False when none was queued.
bool compress_ahead_take(const char* path, int32_t size, AheadStream* out);
