// Extraction of one member to disk, and the routines its decisions and
// writing rest on. extract_member itself is declared with the other
// per-member routines in pass/member_routines.h.
#pragma once

#include <cstdint>
#include <string>

#include "pass/member_routines.h"

class TARMEMBER;

// Sets the access and modification time of path to the member's time.
// 0 on success.
int set_member_time(const char* path, TARMEMBER* member);
// The size or range part of the " x %s\tWriting " line, by the part kind.
void print_member_range(const TARMEMBER* member);
// The whole " x %s\tWriting ..." line of a member written to path.
std::string member_line(const char* path, const TARMEMBER* member);
// "%ld bytes", "%ld..%ld (end)" or "%ld..%ld", then a new line.
void print_range(long offset, long expected, long length);
// 1 when the member whose target cannot be opened is to be skipped and the
// pass continued ("Skip file with errors? [(y)/n/Y/N]"), else 0. Either way
// the file counts among those not handled (extract_failures).
int ask_skip_unopened(const char* path);

// Members of this run that were not extracted as they should have been:
// data that did not decode, a target that could not be opened (skipped or
// not), a name that would lead outside the destination, a target path that
// does not fit. The pass goes on past most of them, so the caller reads this
// count to learn whether everything arrived.
// (failed_members of the run state; engine_reset puts it back to 0.)
int32_t extract_failures();
// The end of an extraction (after the last volume): a member split over
// volumes whose last part never came counts as failed.
void finish_extract_pass();
// A member whose bytes found no room (a full disk, a file size limit):
// named with the system's reason (err, or the one noted for the write error
// when err is 0) and what became of it, in an error box where there is a
// host.
void report_write_failure(const char* path, int err, const char* outcome = "not extracted");
