// Adding files found on disk to the archive being created. add_paths
// itself, the per-member routine of the adding pass, is declared with the
// other routines in pass/member_routines.h.
#pragma once

#include <cstdint>

class TARFILE;
class TARMEMBER;
struct dta;

// Whether path is the file archive's stream is writing into: the new
// archive is written under a name of its own until it is complete, and a
// walk may meet it under that name.
bool is_archive_stream(const TARFILE* archive, const char* path);

// Fills member from a search record: name = prefix joined with the found
// name, sizes, DOS date and time, attributes, nm1 0 and the broken-down
// time. 0, or -1 when the name does not fit the member's buffer (the
// member's name is then empty).
int dta_to_member(TARMEMBER* member, const char* prefix, const dta* found);

// The walk's per-entry routine of adding (data: a TARWALK). Directories and
// unselected files are passed over. A file that cannot be added by itself
// (it cannot be opened, it is too large for the format, its name does not
// fit or holds a "\" where that is no separator) is reported with its name
// and counted, and the walk goes on; a failure of the archive itself stops
// the walk (0).
int add_found_file(void* walk, const char* prefix, dta* found);

// Files and path arguments of this run that could not be added: each was
// reported when it happened, and the pass goes on past them, so the caller
// reads this count to learn whether everything arrived.
// (add_failed_paths of the run state.)
int32_t add_failures();
// Files of this run that went into the archive (added_members of the run
// state).
int32_t members_added();

// The largest file the formats' 32-bit sizes can describe.
constexpr int64_t ADD_SIZE_LIMIT = 0x7FFFFFFF;
