// Archives packed as a whole with gzip, compress, bzip2, xz or zstd are
// unpacked into a temporary file that is read instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum PackMethod : int {
    PACK_NONE = -1,
    PACK_COMPRESS = 1,  // Unix compress (.Z)
    PACK_DEFLATE = 8,   // gzip
    // Beyond the gzip method bytes (0 to 255):
    PACK_BZIP2 = 256,
    PACK_XZ = 257,
    PACK_ZSTD = 258,
};

// How the data of descriptor fd (read from its start) is packed: the gzip
// method byte, PACK_COMPRESS, PACK_BZIP2, PACK_XZ, PACK_ZSTD or PACK_NONE.
int packed_method(int fd);
// Opens path for reading (null: the standard input, which is first copied
// into a temporary file so that it can be probed and positioned). A packed
// file is unpacked, again and again while the result is packed, into an
// exclusively created temporary file, whose stream is returned at offset 0
// and whose name goes to unpacked (cap bytes; stays empty when the file is
// read itself). Null when the file cannot be opened (error code untouched)
// or its packed data is corrupt (error code set, no temporary file left).
FILE* open_archive_file(const char* path, const char* mode, char* unpacked, size_t cap);
// Unpacks the method-packed data of descriptor in (from its start) onto
// descriptor out, writing at most limit bytes. 0 on success, else the error
// code: 4 data ends early, 3 corrupt data, 7 a method that cannot be
// unpacked, UNPACK_TOO_LARGE the output would pass the limit.
int unpack_archive(int in, int out, int method, uint64_t limit);
// The unpackers behind unpack_archive. Those whose library the build lacks
// (bzip2, xz and zstd on Windows) give 7.
int gunzip_fd(int in, int out, uint64_t limit);
int uncompress_fd(int in, int out, uint64_t limit);
int bunzip2_fd(int in, int out, uint64_t limit);
int unxz_fd(int in, int out, uint64_t limit);
int unzstd_fd(int in, int out, uint64_t limit);

// Not an engine error code: open_archive_file reports it as "File too large".
constexpr int UNPACK_TOO_LARGE = -2;
// A packed layer inside another may unpack to at most this many times its
// own packed size (the outermost layer is bounded by the free space of the
// temporary directory only): a small file packed again and again cannot
// fill the disk.
constexpr uint64_t UNPACK_RATIO_DEFAULT = 16;
// Raises (or lowers, never below 1) the ratio for the rest of the process.
void set_unpack_ratio(uint64_t ratio);
uint64_t unpack_ratio();
