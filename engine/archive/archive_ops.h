// Opening and closing archives and the member steps that every format shares.
#pragma once

#include <cstdint>

#include "archive/tar_file.h"

// Opens path: flags low byte OPEN_READ (find the class by probing),
// OPEN_CREATE (new_kind 1 RIRAZO, 3 Unix tar) or OPEN_NO_STREAM. Returns the
// archive, or null with the engine error code set (5 cannot open, 2 no class
// recognises the data). Creating replaces whatever is at path without a
// question: open_archive_asking (stream/archive_overwrite.h) asks first.
TARFILE* taropen(const char* path, int32_t flags, int32_t new_kind);
// Closes the stream (emptying the read buffer), removes temp_path, deletes
// the object. 0.
int tar_close(TARFILE* archive);
// 1 when member holds the next header; 0 at the end or on error (code set).
int tar_next_header(TARFILE* archive, TARMEMBER* member);
// Reads the header that begins at pos (a member's hdr_pos) again, as
// tar_next_header read it. 1, or 0 with the error code set.
int tar_header_at(TARFILE* archive, int64_t pos, TARMEMBER* member);
// Passes over a member's data and finishes it. 0.
int tar_skip_member(TARFILE* archive, TARMEMBER* member);
// end_member unless the archive has no stream of its own. 0.
int tar_end_member(TARFILE* archive, TARMEMBER* member);
// Empties the read buffer, positions the stream at the logical position and
// resynchronises: 1 found, 0 not.
int tar_recover(TARFILE* archive);
// 0, 1, 2 name the three measuring archives; anything else is an archive.
TARFILE* measure_archive(intptr_t which);
