// The per-member routines that the pass flags select.
#pragma once

#include "pass/pass_ctx.h"

// Extracts the member under ctx->names[0].
int extract_member(void* op, TARFILE* archive, TARMEMBER* member, pass_ctx* ctx);
// Adds every path of ctx->names to the archive; returns 1.
int add_paths(void* op, TARFILE* archive, TARMEMBER* member, pass_ctx* ctx);
// Moves or copies the paths of ctx->names; returns 1.
int move_member(void* op, TARFILE* archive, TARMEMBER* member, pass_ctx* ctx);
// Runs the command template on every path of ctx->names; returns 1.
int run_on_paths(void* op, TARFILE* archive, TARMEMBER* member, pass_ctx* ctx);
