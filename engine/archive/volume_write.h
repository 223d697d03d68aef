// How much of a member fits into the volume being written: the probes and
// the free-space figure behind the splitting of members over volumes.
#pragma once

#include <cstdint>

#include "core/engine_state.h"

class TARFILE;
class TARMEMBER;

// The capacities of the simulated volumes, by disk_type.
constexpr int DISK_TYPE_COUNT = 4;
extern const int32_t disk_sizes[DISK_TYPE_COUNT];

// volume_limit (core/engine_state.h), when not 0, stands in for a smaller
// disk, so that volumes of a chosen size can be written on any disk.

// 1 when the archive is only measured (it has no stream of its own).
int is_measuring(const TARFILE* archive);
// Bytes that a part of n data bytes occupies in the archive: header,
// trailer and the data.
int32_t member_part_size(TARMEMBER* member, int32_t n);
// 1 when n more bytes fit at the archive's current position. A real archive
// is probed by writing one byte at the last of those n positions; a probe
// past the file's end is taken back, so the file keeps its length.
int can_write(TARFILE* archive, int32_t n);
// Bytes still writable at the archive's current position.
int32_t space_left(TARFILE* archive, int32_t n);
// The number of the member's remaining stored bytes that go into the next
// part on this volume, also kept in member->fit. A part that is cut marks
// the member as continued on the next volume (nm1 kind 7); its whole part
// never takes more than the space left. A Unix tar archive cannot hold
// parts: a member that does not fit whole gets 0.
int32_t fit_part(TARFILE* archive, TARMEMBER* member, int32_t remaining);
// Measuring: begins a new simulated volume.
void next_measure_volume(TARFILE* archive);
