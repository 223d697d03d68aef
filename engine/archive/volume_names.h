// Names of the volumes of a multi-volume archive, and the disk prompt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The current volume number; next_volume_name increments it.
extern int32_t current_volume;
// Set at program start, cleared by the first next_volume_name: no disk is
// asked for while it is set.
extern int32_t first_volume_flag;
// Set when the volumes being written are files side by side in one
// directory rather than disks changed by hand: the next volume file is then
// created without asking for its disk. Reading still asks for a volume that
// is missing, since it may have to be fetched first.
extern int32_t volumes_side_by_side;

// Builds the current volume's file name from base into dst (cap bytes) and
// asks for its disk when the file is missing. 1 when the user chose to stop.
int next_volume_name(char* dst, const char* base, int32_t flags, size_t cap = 256);
// Rewrites a file name (no directory) in place for volume number: backup.tar
// becomes backup02.tar for volume 2. cap is the buffer's size.
void volume_file_name(char* name, int32_t number, size_t cap = 256);
// The path of volume number of the set whose first volume is base; false
// when it would not fit a path.
bool volume_path(const char* base, int32_t number, std::string* out);
// The number (2 or more) of the volume of base whose file name (no
// directory) is name; 0 when name is no such volume's name.
int32_t volume_number_of(const char* base, const char* name);
