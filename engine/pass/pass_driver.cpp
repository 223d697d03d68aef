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
#include "archive/rirazo.h"
#include "archive/volume_names.h"
#include "archive/volume_set.h"
#include "core/engine_host.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/fault.h"
#include "core/output.h"
#include "core/process_exit.h"
#include "core/questions.h"
#include "osdep/file_io.h"
#include "osdep/paths.h"
#include "osdep/temp_registry.h"
#include "pass/extract_member.h"
#include "pass/member_decode.h"
#include "pass/member_meta.h"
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

// Only RIRAZO members start with a signature line that reading can look
// for again; a Unix tar holds nothing to resynchronise at.
bool can_resync(TARFILE* a) { return dynamic_cast<RIRAZOFILE*>(a) != nullptr; }

// What a reader reports when a member's header is damaged: a bad
// signature, a numbers line that does not parse, a line too long.
bool is_header_damage(int code) {
    return code == ERR_BAD_SIGNATURE || code == ERR_BAD_TAR || code == ERR_OVERFLOW;
}

// Where the header being read began, while the walk reads one; -1 between
// headers.
int64_t header_at = -1;
// The name of the member handed to the routine, while it works on it (a
// copy: a fault unwinds the walk's records before it is caught).
std::string member_in_hand;

bool ask_read_on(const char* question) {
    if (recovery_policy & POLICY_ALL) return (recovery_policy & POLICY_YES) != 0;
    return ask_confirm(question, nullptr) != 0;
}

// The damaged member's name as far as it can be read: the line after its
// signature line, with anything unprintable shown as "?". Empty when there
// is none.
std::string name_after(TARFILE* a, int64_t header_pos) {
    char buf[2 * RIRAZO_LINE_MAX];
    if (tar_lseek(a, header_pos, SEEK_SET) < 0) return "";
    const long n = tar_read(buf, 1, sizeof buf, a, "");
    long i = 0;
    while (i < n && buf[i] != '\n') ++i;
    std::string name;
    for (++i; i < n && buf[i] != '\r' && buf[i] != '\n' && name.size() < RIRAZO_LINE_MAX; ++i) {
        const unsigned char c = static_cast<unsigned char>(buf[i]);
        name += c >= 0x20 && c != 0x7F ? static_cast<char>(c) : '?';
    }
    return i < n ? name : "";
}

// How a damaged member is named in its report.
std::string damaged_label(TARFILE* a, int64_t header_pos, const char* known_name) {
    std::string name = known_name && *known_name ? known_name : name_after(a, header_pos);
    if (name.empty()) {
        char where[64];
        std::snprintf(where, sizeof where, "member at file location %lld",
                      static_cast<long long>(header_pos));
        name = where;
    }
    return name;
}

// Reports the member whose header at header_pos is damaged, by name, and
// asks whether to read on; on yes the archive is resynchronised at the next
// signature after the damaged header's start, so that no member after it is
// lost. True when the walk may go on.
bool read_on_after_damage(TARFILE* a, int64_t header_pos, const char* known_name) {
    const int code = engine_state->error;
    const std::string name = damaged_label(a, header_pos, known_name);
    engine_state->error = code;
    report_error(name.c_str());
    char question[128];
    std::snprintf(question, sizeof question,
                  "Error was encountered at file location %lld, try to proceed ? [y/N]",
                  static_cast<long long>(header_pos));
    if (!ask_read_on(question)) return false;
    if (tar_lseek(a, header_pos + 1, SEEK_SET) < 0 || !tar_recover(a)) {
        // Nothing intact follows: what was reported stands.
        engine_state->error = ERR_EOF;
        return false;
    }
    eng_printf("Error recovery successful. Continuing from %lld.\n", static_cast<long long>(tar_tell(a)));
    engine_state->error = ERR_NONE;
    return true;
}

// Asks whether to go on after a fault; true when the archive was
// resynchronised and the walk may run again.
bool recover_after_fault(const EngineFault& fault) {
    TARFILE* a = gtar_tp;
    if (!a || !a->file || at_end(a)) return false;
    // A header line too long for its buffer: the member it belongs to is
    // named once the walk has been resynchronised past it.
    std::string damaged = member_in_hand;
    member_in_hand.clear();
    if (header_at >= 0 && engine_state->error == ERR_OVERFLOW && can_resync(a)) {
        const int64_t fault_pos = tar_tell(a);
        damaged = damaged_label(a, header_at, nullptr);
        tar_lseek(a, fault_pos, SEEK_SET);
        engine_state->error = ERR_OVERFLOW;
    }
    char question[512];
    if (engine_state->error == ERR_OVERFLOW) {
        std::snprintf(question, sizeof question,
                      "Error was encountered at file location %lld, try to proceed ? [y/N]",
                      static_cast<long long>(tar_tell(a)));
    } else {
        engine_state->error = ERR_SYSTEM;
        std::snprintf(question, sizeof question, "%s, try to proceed ? [y/N]", fault_text(fault.code));
    }
    if (!ask_read_on(question)) return false;
    const int code = engine_state->error;
    if (!tar_recover(a)) {
        // Nothing intact follows the damage: it stands, and is reported as
        // for a reader who declined to go on; the resync's end of file is
        // no normal end.
        engine_state->error = code;
        return false;
    }
    eng_printf("Error recovery successful. Continuing from %lld.\n", static_cast<long long>(tar_tell(a)));
    // The damage was passed over, not mended: the run says so.
    report_error(damaged.c_str());
    engine_state->error = ERR_NONE;
    return true;
}

// The walk under the guard. Only the engine's own fault is caught: a
// processor fault is not something the walk can go on from.
void guarded_walk(const char* name, const char** names, member_routine routine, uint32_t flags, void* op,
                  int32_t* end_state, pass_ctx* ctx) {
    for (;;) {
        try {
            tar_members(name, names, routine, flags, op, end_state, ctx);
            return;
        } catch (const EngineFault& fault) {
            const bool go_on = recover_after_fault(fault);
            header_at = -1;
            member_in_hand.clear();
            if (!go_on) {
                tar_end_pass(flags);
                return;
            }
        } catch (const ExitRequest&) {
            // The run ends here (a question declined that it cannot go past).
            // A program that goes on after it, as the setup program does,
            // must not keep the archive open, nor workers reading it.
            abandon_decoded_members();
            if (!(flags & PASS_KEEP_OPEN) && gtar_tp) {
                tar_close(gtar_tp);
                gtar_tp = nullptr;
            }
            throw;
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
    load_signatures();
    const char* names[] = {destination, nullptr};
    return tar_start_pass(archive_path, names, PASS_EXTRACT_READ, nullptr);
}

int tar_start_pass(const char* archive, const char** names, uint32_t flags, void* op, bool by_volumes) {
    const size_t length = std::strlen(archive);
    // A path cut to fit would name some other file.
    if (length >= sizeof tar_path) {
        errno = ENAMETOOLONG;
        engine_state->error = ERR_ERRNO;
        report_error(archive);
        return 0;
    }
    if (archive != tar_path) std::memcpy(tar_path, archive, length + 1);
    engine_state->error = ERR_NONE;
    engine_state->go_on = by_volumes ? 1 : 0;
    return tar_volumes(tar_path, names, routine_for_flags(flags), flags, op);
}

int tar_dispatch(const char* name, const char** names, uint32_t flags, TAROPERATION* op) {
    return tar_volumes(name ? name : tar_path, names, routine_for_flags(flags), flags, op);
}

namespace {
int walk_volumes(const char* name, const char** names, member_routine routine, uint32_t flags, void* op);
}

int tar_volumes(const char* name, const char** names, member_routine routine, uint32_t flags, void* op) {
    return walk_volumes(name, names, routine, flags, op);
}

namespace {
int walk_volumes(const char* name, const char** names, member_routine routine, uint32_t flags, void* op) {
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
        // A Unix tar is one file: nothing in it continues elsewhere, however
        // its walk ended (at damage, or after members passed over).
        const bool single_file = gtar_tp->variant == VARIANT_UNIX_TAR;
        pass_ctx ctx{names, flags, name};
        guarded_walk(name, names, routine, flags, op, &end_state, &ctx);
        // A volume whose walk ended at damage it could not read past does
        // not go on: the next volume would only be asked for in vain.
        if (single_file || is_header_damage(engine_state->error)) end_state = STATE_LAST_SEEN;
    } while (engine_state->go_on && end_state != STATE_LAST_SEEN);
    // Directories made by an extraction get their times once nothing more
    // is written into them.
    end_member_decoding();
    finish_extracted_directories();
    return 0;
}
}  // namespace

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
    const bool reading = (flags & PASS_OPEN_MASK) == PASS_READ;
    for (;;) {
        if (!gtar_tp) break;
        // An interrupt noted for the caller ends the walk between members.
        if (interrupt_noted()) {
            engine_state->go_on = 0;
            break;
        }
        header_at = reading && gtar_tp->file ? tar_tell(gtar_tp) : -1;
        const bool got = tar_next_header(gtar_tp, r.scratch.get()) != 0;
        const int64_t header_pos = header_at;
        header_at = -1;
        if (!got) {
            // A damaged header of a member that is followed by others: the
            // reader can look for the next one.
            if (reading && is_header_damage(engine_state->error) && can_resync(gtar_tp) && !at_end(gtar_tp) &&
                read_on_after_damage(gtar_tp, header_pos,
                                     engine_state->error == ERR_BAD_TAR ? r.scratch->name : nullptr))
                continue;
            break;
        }
        TARMEMBER* target = (r.scratch->nm1 & ~NM1_KIND_MASK) ? r.compressed.get() : r.plain.get();
        target->copy_header(*r.scratch);
        if ((flags & PASS_OPEN_MASK) == PASS_READ && !(flags & PASS_EVERY_MEMBER) &&
            !selected_file(nullptr, nullptr, target)) {
            tar_skip_member(gtar_tp, target);
            continue;
        }
        member_in_hand = target->name;
        const int stop = routine(op, gtar_tp, target, ctx);
        member_in_hand.clear();
        if (stop) {
            engine_state->go_on = 0;
            break;
        }
    }
    if (gtar_tp && (gtar_tp->mode & OPEN_KIND_MASK) == OPEN_CREATE) {
        gtar_tp->write_end();
        // Only a pass that ended well puts the new archive in place.
        gtar_tp->abandoned =
            (engine_state->error != ERR_NONE && engine_state->error != ERR_EOF) || interrupt_noted() != 0;
        // The last volume of a set takes its name with the others.
        if (!held_volumes.empty()) gtar_tp->held_for_set = true;
    }
    if (gtar_tp) *end_state = gtar_tp->state;
    tar_end_pass(flags);
    return 0;
}

int tar_end_pass(uint32_t flags) {
    // The members still being decoded read this archive.
    end_member_decoding();
    if (!(flags & PASS_KEEP_OPEN) && gtar_tp) {
        tar_close(gtar_tp);
        gtar_tp = nullptr;
    }
    if (!(flags & PASS_KEEP_OPEN) && !held_volumes.empty()) {
        // A set written side by side is put in place whole, or not at all.
        if (engine_state->error == ERR_NONE || engine_state->error == ERR_EOF)
            place_held_volumes();
        else
            drop_held_volumes();
    }
    if (engine_state->error != ERR_EOF) report_error(nullptr);
    return 0;
}
