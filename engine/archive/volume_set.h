// A set of volumes written side by side takes its names as one: the full
// volumes wait under names of their own until the last one is complete,
// and a name that some other file already holds is never written over.
#pragma once

#include <cstdint>

class TARFILE;

// True when the file of volume number (2 or more) of the set whose first
// volume is base belongs to the set as it stands on disk: base and every
// volume before number begin as RIRAZO archives and end in a trailer that
// says the archive goes on, and the file itself begins as one. Such a file
// is an earlier version of the volume being written; any other file of that
// name is not the archive's to replace.
bool volume_continues_set(const char* base, int32_t number);
// Keeps the complete volume a (its write_temp) until the set is written.
void hold_volume(TARFILE* a);
// The set is complete: each held volume takes its name, in their order.
// False when one could not (reported; the ones after it are dropped).
bool place_held_volumes();
// The set failed: the held volumes are removed; the files of their names
// stay as they were.
void drop_held_volumes();
// The volume name of the held volume that path leads to (under its
// temporary name), or null when it is none.
const char* held_volume_name(const char* path);
