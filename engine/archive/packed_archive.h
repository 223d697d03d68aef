// Archives packed as a whole with gzip or compress are unpacked into a
// temporary file that is read instead.
#pragma once

#include <cstddef>
#include <cstdio>

enum PackMethod : int {
    PACK_NONE = -1,
    PACK_COMPRESS = 1,  // Unix compress (.Z)
    PACK_DEFLATE = 8,   // gzip
};

// Recognises a packed file from the stream at its start; skips a gzip header
// and leaves the stream after it. PACK_NONE for an unpacked file.
int packed_method(FILE* stream);
// Opens path for reading at offset 0. A packed file is unpacked into an
// exclusively created temporary file whose stream is returned and whose name
// goes to unpacked (cap bytes; empty otherwise). Null when the file cannot be
// opened or its packed data is corrupt (error code set, no file left).
FILE* open_archive_file(const char* path, const char* mode, char* unpacked, size_t cap);
// Unpacks method-packed data from in onto out. 1 on success, 0 on corrupt data.
int unpack_archive(FILE* in, FILE* out, int method);
