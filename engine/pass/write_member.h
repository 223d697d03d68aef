// Writing one member found on disk into the archive being created: its
// parts, each a header, the stored bytes and a trailer.
#pragma once

#include <cstdint>

class TARFILE;
class TARMEMBER;

// Writes a member whose source has not been opened yet: opens it, writes
// its stored data in parts (while go_on is set, as much as each volume
// holds; a full volume is followed by the next one, see next_volume_name),
// and closes it. archive null means the current archive gtar_tp, which
// follows any change of volume. Once the source is open, the member's name
// becomes the name it is stored under: without a drive, leading separators
// and anything up to a ".." part, which extraction would refuse. 1 on
// success; 0 on failure, with the error code set and reported with the
// member's name.
int write_member(TARMEMBER* member, const char* tar_name, uint32_t flags, TARFILE* archive);

// Writes one part of length stored bytes, the part at offset of a member of
// which remaining bytes are still to be written: header, data, trailer; then
// the archive keeps a copy of the header and counts as written to. Returns
// 0; the outcome is in the engine's error code (0, or 5 without a source, 6
// when the archive could not be written, 4 when the source ended early: the
// part is then filled up with zero bytes so the archive stays readable, 10
// when the format cannot hold the member's name).
int write_member_part(TARFILE* archive, TARMEMBER* member, int32_t offset, int32_t remaining, int32_t length);
