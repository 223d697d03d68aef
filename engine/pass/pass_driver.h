// The pass over an archive's members: extraction entry, dispatcher, volume
// loop with its fault guard and recovery, member walk and end of pass.
#pragma once

#include <cstdint>

#include "pass/pass_ctx.h"

class TAROPERATION;

// Extracts archive_path into destination. 0.
int tar_extract(const char* archive_path, const char* destination);
// A pass of its own over archive, as a front end starts one: archive becomes
// the pass's archive path (tar_path), the error code starts at 0, and the
// routine the flags choose (op: the operation, or a move's options) runs
// over names. by_volumes lets the pass go on from volume to volume (go_on);
// without it the archive is one file, written whole. An archive path that
// does not fit is reported, and nothing runs. 0.
int tar_start_pass(const char* archive, const char** names, uint32_t flags, void* op, bool by_volumes = true);
// Chooses the per-member routine from flags and runs the volume loop over
// name (tar_path when null).
int tar_dispatch(const char* name, const char** names, uint32_t flags, TAROPERATION* op);
int tar_volumes(const char* name, const char** names, member_routine routine, uint32_t flags, void* op);
// The walk over gtar_tp; the archive's end state goes to end_state.
int tar_members(const char* name, const char** names, member_routine routine, uint32_t flags, void* op,
                int32_t* end_state, pass_ctx* ctx);
// Closes gtar_tp unless PASS_KEEP_OPEN, reports the error unless 0 or 1.
int tar_end_pass(uint32_t flags);
// The routine the flags select (op_member of the operation for none or many).
member_routine routine_for_flags(uint32_t flags);
