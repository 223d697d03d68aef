// The pass: a volume loop that opens each volume of an archive, a member walk
// that hands every selected member to the pass's routine, and a guard that
// lets the user go on after a damaged header.
#include "pass/pass_driver.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "archive/archive_ops.h"
#include "archive/read_buffer.h"
#include "archive/volume_names.h"
#include "core/engine_host.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/fault.h"
#include "core/output.h"
#include "core/questions.h"
#include "core/tmsg.h"
#include "osdep/file_io.h"
#include "osdep/paths.h"
#include "pass/member_routines.h"
#include "pass/selection.h"
#include "pass/tar_operation.h"
#include "stream/archive_overwrite.h"
#include "stream/member_records.h"

namespace {

int operation_member(void* op, TARFILE* archive, TARMEMBER* member, pass_ctx* ctx) {
    return op ? static_cast<TAROPERATION*>(op)->op_member(archive, member, ctx) : 1;
}

struct MemberRecords {
    std::unique_ptr<TARMEMBER> scratch, compressed, plain;
};

bool at_end(TARFILE* a) {
    if (a->mode & MODE_PLAIN_STREAM) return std::feof(a->file) != 0;
    const int64_t size = qx_fd_size(stream_fd(a->file));
    return size >= 0 && tar_tell(a) >= size;
}

// Asks whether to go on after a fault; true when the archive was
// resynchronised and the walk may run again.
bool recover_after_fault(const EngineFault& fault) {
    TARFILE* a = gtar_tp;
    if (!a || !a->file || at_end(a)) return false;
    char question[512];
    if (engine_state->error == ERR_OVERFLOW) {
        std::snprintf(question, sizeof question,
                      "Error was encountered at file location %lld, try to proceed ? [y/N]",
                      static_cast<long long>(tar_tell(a)));
    } else {
        engine_state->error = ERR_SYSTEM;
        std::snprintf(question, sizeof question, "%s, try to proceed ? [y/N]",
                      fault_text(fault.code));
    }
    if (!ask_confirm(question, nullptr) || !tar_recover(a)) return false;
    eng_printf("Error recovery successful. Continuing from %lld.\n",
               static_cast<long long>(tar_tell(a)));
    return true;
}

// The walk under the guard. Only the engine's own fault is caught: a
// processor fault is not something the walk can go on from.
void guarded_walk(const char* name, const char** names, member_routine routine, uint32_t flags,
                  void* op, int32_t* end_state, pass_ctx* ctx) {
    for (;;) {
        try {
            tar_members(name, names, routine, flags, op, end_state, ctx);
            return;
        } catch (const EngineFault& fault) {
            if (!recover_after_fault(fault)) {
                tar_end_pass(flags);
                return;
            }
        }
    }
}

// A console without a terminal answers every question with its default:
// asking again for a missing volume would never end.
bool can_retry() { return current_host() != nullptr || stdin_is_terminal(); }

}  // namespace

member_routine routine_for_flags(uint32_t flags) {
    switch (flags & PASS_ROUTINE_MASK) {
        case PASS_ADD: return add_paths;
        case PASS_MOVE: return move_member;
        case PASS_RUN: return run_on_paths;
        case PASS_EXTRACT: return extract_member;
        default: return operation_member;
    }
}

int tar_extract(const char* archive_path, const char* destination) {
    sig_primary = msg_item(tmsg_table(), MSG_SIG_PRIMARY);
    std::snprintf(tar_path, sizeof tar_path, "%s", archive_path);
    const char* names[] = {destination, nullptr};
    engine_state->go_on = 1;
    tar_dispatch(tar_path, names, PASS_EXTRACT_READ, nullptr);
    return 0;
}

int tar_dispatch(const char* name, const char** names, uint32_t flags, TAROPERATION* op) {
    return tar_volumes(name ? name : tar_path, names, routine_for_flags(flags), flags, op);
}

int tar_volumes(const char* name, const char** names, member_routine routine, uint32_t flags,
                void* op) {
    current_volume = first_volume;
    int32_t end_state = 0;
    char volume[PATH_BUF];
    do {
        if (engine_state->go_on) {
            if (next_volume_name(volume, name, static_cast<int32_t>(flags), sizeof volume)) break;
        } else {
            const size_t length = std::strlen(name);
            if (length >= sizeof volume) {
                errno = ENAMETOOLONG;
                engine_state->error = ERR_ERRNO;
                report_error(name);
                break;
            }
            std::memcpy(volume, name, length + 1);
        }
        for (;;) {
            gtar_tp = open_archive_asking(volume, static_cast<int32_t>(flags), engine_state->new_kind);
            if (gtar_tp) break;
            // Quiet passes print no member lines; an archive that cannot
            // be opened is an error all the same.
            report_error(volume);
            if (!engine_state->go_on) break;
            if (!can_retry() || ask_cancel("")) return 0;
        }
        if (!gtar_tp) break;
        // A walk that ends in a fault stores no end state: the volume then
        // counts as the last one.
        end_state = STATE_LAST_SEEN;
        pass_ctx ctx{names, flags, name};
        guarded_walk(name, names, routine, flags, op, &end_state, &ctx);
    } while (engine_state->go_on && end_state != STATE_LAST_SEEN);
    return 0;
}

int tar_members(const char*, const char**, member_routine routine, uint32_t flags, void* op,
                int32_t* end_state, pass_ctx* ctx) {
    MemberRecords r;
    r.scratch.reset(new TARMEMBER(gtar_tp));
    r.compressed.reset(new_member(gtar_tp, MEMBER_COMPRESSED));
    r.plain.reset(new_member(gtar_tp, MEMBER_PLAIN));
    if (!r.compressed || !r.plain) {
        engine_state->error = ERR_INTERNAL;
        tar_end_pass(flags);
        return 0;
    }
    r.scratch->copy_header(*r.plain);
    while (gtar_tp && tar_next_header(gtar_tp, r.scratch.get())) {
        TARMEMBER* target = (r.scratch->nm1 & ~NM1_KIND_MASK) ? r.compressed.get() : r.plain.get();
        target->copy_header(*r.scratch);
        if ((flags & PASS_OPEN_MASK) == PASS_READ && !selected_file(nullptr, nullptr, target)) {
            tar_skip_member(gtar_tp, target);
            continue;
        }
        if (routine(op, gtar_tp, target, ctx)) {
            engine_state->go_on = 0;
            break;
        }
    }
    if (gtar_tp && (gtar_tp->mode & OPEN_KIND_MASK) == OPEN_CREATE) gtar_tp->write_end();
    if (gtar_tp) *end_state = gtar_tp->state;
    tar_end_pass(flags);
    return 0;
}

int tar_end_pass(uint32_t flags) {
    if (!(flags & PASS_KEEP_OPEN) && gtar_tp) {
        tar_close(gtar_tp);
        gtar_tp = nullptr;
    }
    if (engine_state->error != ERR_EOF) report_error(nullptr);
    return 0;
}
