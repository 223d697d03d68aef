// Names of the volumes of a multi-volume archive, and the disk prompt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/engine_state.h"

// The volume state (current_volume, first_volume_flag, volumes_side_by_side)
// is the run's, in core/engine_state.h. next_volume_name increments
// current_volume. Reading asks for a missing volume even when the volumes
// lie side by side, since it may have to be fetched first.

// Builds the current volume's file name from base into dst (cap bytes) and
// asks for its disk when the file is missing. 1 when the user chose to stop.
// A reading pass takes a volume spelled as the other platform spells it
// (backup_monday02.rz, backup02.rz) when the file of its own spelling is
// missing.
int next_volume_name(char* dst, const char* base, int32_t flags, size_t cap = PATH_BUF);
// Rewrites a file name (no directory) in place for volume number: backup.tar
// becomes backup02.tar for volume 2 (backup_monday.rz backup_monday02.rz,
// or backup02.rz where volume names are short). cap is the buffer's size.
void volume_file_name(char* name, int32_t number, size_t cap = PATH_BUF);
// The path of volume number of the set whose first volume is base; false
// when it would not fit a path.
bool volume_path(const char* base, int32_t number, std::string* out);
// The same, with the stem cut to six characters or not, whatever the
// platform's spelling.
bool volume_path_spelled(const char* base, int32_t number, bool short_stem, std::string* out);
// The number (2 or more) of the volume of base whose file name (no
// directory) is name; 0 when name is no such volume's name.
int32_t volume_number_of(const char* base, const char* name);
