// The base of the engine's operation objects: a pass whose flags name none of
// the built-in per-member routines runs the operation's op_member instead.
#pragma once

#include <cstdint>

#include "pass/pass_ctx.h"

struct dta;

class TAROPERATION {
public:
    // Virtual operations, in slot order.
    virtual uint32_t op_kind() { return 0x80000003u; }
    virtual ~TAROPERATION() = default;
    virtual int op_stop(int32_t code) {
        stopped = 1;
        if (keep_code) stop_code = code;
        return 0;
    }
    virtual int op_begin() { return 0; }
    virtual int op_end() { return 0; }
    virtual int op_member(TARFILE* archive, TARMEMBER* member, pass_ctx* ctx) {
        (void)archive;
        (void)member;
        (void)ctx;
        return 1;
    }
    virtual int op_file(void* walk_data, const char* prefix, dta* found) {
        (void)walk_data;
        (void)prefix;
        (void)found;
        return 1;
    }

    int32_t stopped = 0;
    int32_t keep_code = 0;
    int32_t stop_code = 0;
};
