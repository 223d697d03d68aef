// The temporary files through which member data passes. The two names of
// the run (lz_temp_path and copy_temp_path) are run state, in
// core/engine_state.h, and go back to "none made" at engine_reset.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/engine_state.h"

// Creates the file afresh, exclusively and for the owner only, and opens it
// for reading and writing. A file we kept earlier is replaced; when anything
// else holds the name, a fresh name is made and kept from then on, so that a
// planted file or link is never opened. Null when no file can be created.
FILE* temp_create(MemberTempName& t);
// A temporary file without a name (no walk of the temporary directory meets
// it, and nothing is left to remove), open for reading and writing; null
// when none can be created.
FILE* temp_create_unnamed();
// Opens, for reading and writing without truncating, the file that an
// earlier part of a split member left; null when there is no such file.
FILE* temp_reopen(MemberTempName& t);
// True when an earlier part was left in the file and it is still there.
bool temp_holds_parts(const MemberTempName& t);
// Opens the temporary file for one part of a member being extracted, with
// the mode the extraction chose: a later part (start_from not 0) goes into
// the parts collected so far when there are any, everything else starts a
// fresh file. On failure writes "Error opening temporary file %s" and the
// hint about TEMP and TMP to the standard error stream and returns null.
FILE* temp_open_for_part(MemberTempName& t, const char* mode, uint32_t start_from);
// Removes the file (if any) and forgets that parts were kept in it.
void temp_discard(MemberTempName& t);
