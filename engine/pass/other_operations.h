// The operations on files rather than archive members: moving or copying
// files into a destination directory, and running a command for every file
// found under given paths. move_member and run_on_paths themselves, the
// per-member routines of their passes, are declared with the other routines
// in pass/member_routines.h.
#pragma once

#include <cstdint>

#include "pass/pass_ctx.h"

struct dta;

// The operation argument of move_member: its first integer.
constexpr int32_t MOVE_BY_RENAME = 0;
constexpr int32_t MOVE_ALWAYS_COPY = 6;  // copy even where a rename would do
struct MoveOptions {
    int32_t mode = MOVE_BY_RENAME;
};

// The per-file routine of a move: renames the member's file into the
// destination (the first of ctx->names) under its name below the path
// argument (op points at the argument's length). 1 when the engine error
// code is set afterwards, else 0.
int rename_member(void* op, TARFILE* destination, TARMEMBER* member, pass_ctx* ctx);

// " m SOURCE -> TARGET" when verbose, then the rename. 0 on success. An
// existing target is never replaced: the rename then fails with EEXIST.
int move_path(const char* source, const char* target);

// The walk's per-entry routine of move and copy (data: a TARWALK): hands
// each selected file to the walk record's routine, removes emptied source
// directories after a move and keeps the walk out of the destination.
int tar_pass_func(void* walk, const char* prefix, dta* found);

// Path arguments of move, copy and command passes that found nothing in this
// run, and files they passed over by name (missing_paths of the run state):
// each was reported when it happened and the pass went on with the next one,
// so the caller reads this count for its exit status.
int32_t paths_not_found();

// The walk's per-entry routine of the command operation (data: a TARWALK):
// runs the engine's command template for every selected file and for every
// directory after its contents. 0 (stop) when the command could not run.
int run_on_found_file(void* walk, const char* prefix, dta* found);
