// Where an archive begins inside its file: at 0, or after the program image
// it is appended to.
#pragma once

#include <cstdint>

class TARFILE;

// Offset of a DOS/PE program's 32-bit archive start field.
constexpr int64_t MZ_START_FIELD = 0x38;

// The start offset of the archive in archive's file: a file beginning "MZ"
// carries it at 0x38; an ELF program's archive follows the end of its image
// (its section header table or its last program segment, whichever ends
// later); anything else starts at 0. Reads through the read buffer.
int64_t archive_start_offset(TARFILE* archive);
// The end of the ELF image at the start of archive's file; -1 when it does
// not start with a usable ELF header. Reads through the read buffer.
int64_t elf_image_end(TARFILE* archive);
// Where the program image at the start of the file at path ends, as
// archive_start_offset finds an appended archive's start: an ELF program's
// image end, the start field of a file beginning "MZ" (when that field is 0,
// the end of its PE image, or the file's size for a DOS program); the file's
// size for any other file, which is all image.
// A program with nothing appended ends where its file does. -1 when the
// file cannot be read.
int64_t program_image_end(const char* path);
