// Checking a member's bytes against the check values of its header while it
// is extracted: the stored bytes of each part as they are read, and the
// whole file's bytes before the file counts as complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "archive/tar_member.h"

class TARFILE;

// False for the kinds stored without data of their own (16, 17, 18).
bool member_has_data(int32_t nm1);

// A block reader over an archive that keeps the CRC-32 of what it delivers.
struct CheckedReader {
    TARFILE* archive;
    uint32_t crc;
};
long checked_archive_reader(void* dest, size_t size, size_t count, void* source, const char* tag);

// Says by name why the member's bytes are not what its header promised, and
// sets the engine error so that the member counts as failed.
void report_check_mismatch(const TARMEMBER& m, const char* which);
// The same for a member whose target is path.
void report_check_mismatch(const char* path, const char* which);
// Whether a plain member's parts hold the file's length, no more and no
// less: stored is the number of bytes its parts up to and including m
// stored (a sparse member stores only its pieces, which the reader has
// fitted to the file's length).
bool plain_parts_add_up(const TARMEMBER& m, int64_t stored);
// A plain member's target before it is closed: the part's stored bytes
// (part_crc, running holds the CRC of the bytes read) and, at its last part,
// the whole file's bytes. False, reported, on a mismatch.
bool plain_target_checks_out(const TARMEMBER& m, FILE* target, uint32_t running);
// A decoded target before it is closed: the whole file's bytes. False,
// reported, on a mismatch.
bool decoded_target_checks_out(const TARMEMBER& m, FILE* target);
