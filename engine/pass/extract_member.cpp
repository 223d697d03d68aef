// Extracting one member: target path, the policy questions for an existing
// target, writing through the member record and stamping the member's time.
#include "pass/extract_member.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "archive/archive_ops.h"
#include "archive/archive_times.h"
#include "archive/copy_loop.h"
#include "archive/tar_file.h"
#include "archive/tar_member.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "core/printable.h"
#include "core/process_exit.h"
#include "core/questions.h"
#include "osdep/file_attrs.h"
#include "osdep/file_identity.h"
#include "osdep/file_meta.h"
#include "osdep/paths.h"
#include "osdep/temp_registry.h"
#include "pass/extract_observer.h"
#include "pass/member_decode.h"
#include "pass/member_meta.h"
#include "pass/part_sequence.h"
#include "pass/pass_ctx.h"
#include "pass/path_qualify.h"
#include "pass/sparse_expand.h"
#include "pass/target_dirs.h"
#include "pass/target_write.h"
#include "stream/temp_names.h"

namespace {

constexpr const char* MODE_NEW = "wb+";     // create, or truncate to zero
constexpr const char* MODE_UPDATE = "rb+";  // write in place, keep the rest

bool has_all(int32_t policy) { return (policy & POLICY_ALL) != 0; }
bool has_yes(int32_t policy) { return (policy & POLICY_YES) != 0; }

bool is_link_path(const char* path) { return (link_status_mode(path) & STMODE_TYPE_MASK) == STMODE_LINK; }

bool carries_data(int32_t nm1) {
    const int32_t kind = nm1 & NM1_KIND_MASK;
    return kind != NM1_NO_DATA && kind != NM1_HARD_LINK && kind != NM1_SYMLINK;
}

// Puts a policy question about path; the text may hold any character.
// True when an interrupt came while it was asked: whatever the answer, the
// target is then left as it is (the run ends at the next member).
bool ask_about(const char* lead, const char* path, const char* rest, int32_t* policy, int default_yes) {
    const std::string question = std::string(lead) + path + rest;
    ask_policy(question.c_str(), policy, default_yes);
    return interrupt_noted() != 0;
}

enum class Decision {
    Write,
    Skip
};

// The checks for an existing target, in their order. mode receives the
// open mode of a member that is written.
Decision decide_existing(const char* path, TARMEMBER* member, const char** mode, int64_t* old_size) {
    int64_t member_time = member->meta.has_mtime ? member->meta.mtime : TARTIME2unixtime(&member->time);
    FileStatus st;
    // A link at the target's name is asked about as the file it shows; it
    // is then replaced, never written through.
    const int status_error = file_status(path, &st);
    *old_size = st.size;
    if (status_error != 0) {
        if (!cannot_stat_all) {
            const std::string question = std::string("Cannot stat ") + path + ", proceed ? [y/a/N]";
            if (!ask_confirm(question.c_str(), &cannot_stat_all)) eng_exit(0);
            if (interrupt_noted()) return Decision::Skip;
        }
        *mode = MODE_UPDATE;
        return Decision::Write;
    }
    // A directory in the way is no older or newer copy of the file: no
    // answer keeps it in the file's place, and the write reports it.
    if (st.is_dir) {
        *mode = MODE_NEW;
        return Decision::Write;
    }
    // File systems that keep two-second times make a fresh copy look a
    // second or two off.
    const int64_t diff = st.mtime - member_time;
    if (diff >= -2 && diff <= 2) member_time = st.mtime;

    if (archive_overwrite_policy != 0) {
        *mode = member->start_from != 0 ? MODE_UPDATE : MODE_NEW;
        return Decision::Write;
    }

    *mode = MODE_UPDATE;
    bool asked = false;
    if (st.size == member->size_of_file && member_time == st.mtime) {
        if (!has_all(equivalent_policy)) {
            if (ask_about("", path, " equivalent, skip ? [y/(n)/Y/N]", &equivalent_policy, 0))
                return Decision::Skip;
            asked = true;
        }
        if (has_yes(equivalent_policy)) return Decision::Skip;
    }
    if (member->start_from == 0 && member->size_of_file < st.size) {
        if (!has_all(truncate_policy)) {
            if (ask_about("Target ", path, " is shorter, truncate ? [(y)/n/Y/N]", &truncate_policy, 1))
                return Decision::Skip;
            asked = true;
        }
        // "No" to cutting the old bytes past the member's end off keeps the
        // file as it is: written over in place, its start would be the
        // member's and its end the old file's, neither file at all.
        if (!has_yes(truncate_policy)) return Decision::Skip;
        *mode = MODE_NEW;
    }
    if (member_time < st.mtime && st.size != 0) {
        if (!has_all(newer_policy)) {
            if (ask_about("Target ", path, " is newer, skip ? [(y)/n/Y/N]", &newer_policy, 1))
                return Decision::Skip;
            asked = true;
        }
        if (has_yes(newer_policy)) return Decision::Skip;
    }
    if (!asked && member->start_from == 0) {
        if (!has_all(overwrite_policy)) {
            if (ask_about("", path, " exists, overwrite ? [(y)/n/Y/N]", &overwrite_policy, 1) ||
                !has_yes(overwrite_policy))
                return Decision::Skip;
            *mode = MODE_NEW;
        } else if (!has_yes(overwrite_policy)) {
            return Decision::Skip;
        }
    }
    return Decision::Write;
}

// Whether the member is a directory: by its mode where it has one, else by
// its attributes or, as old archives mark one, a name that ends in a
// separator.
bool member_is_directory(const TARMEMBER* m) {
    if (m->meta.has_mode) return (m->meta.mode & STMODE_TYPE_MASK) == STMODE_DIR;
    const size_t n = std::strlen(m->name);
    return (m->attr & FA_DIREC) != 0 || (n > 0 && is_path_separator(m->name[n - 1]));
}

int skip_member(TARFILE* archive, TARMEMBER* member, const char* path) {
    if (engine_state->verbose) eng_printf("Skipping %s ...\n", path);
    tar_skip_member(archive, member);
    return engine_state->error != 0 ? 1 : 0;
}

// A member that cannot be written as it should: counted, and passed over
// so that the rest of the archive still arrives.
int pass_over_failed(TARFILE* archive, TARMEMBER* member) {
    ++failed_members;
    tar_skip_member(archive, member);
    return engine_state->error != 0 ? 1 : 0;
}

// Reads past the member's trailer. Reading the trailer starts by clearing
// the error code, which must not wipe out a failure of this member.
int finish_member(TARFILE* archive, TARMEMBER* member) {
    const int error = engine_state->error;
    tar_end_member(archive, member);
    if (error != 0) engine_state->error = error;
    return engine_state->error != 0 ? 1 : 0;
}

// What became of the member's bytes, and so of the file they go to.
void settle_target(TARMEMBER* member, TargetWrite* w, bool complete) {
    if (!complete) {
        abandon_target_write(w);
        return;
    }
    const int32_t kind = member->nm1 & NM1_KIND_MASK;
    if (kind == NM1_CONTINUED) {
        // A compressed part only collects data for its final part; a plain
        // one waits in its file for the parts still to come.
        if (member->nm1 & NM1_COMPRESSED)
            abandon_target_write(w);
        else
            hold_split_write(w);
        return;
    }
    const char* written = w->temp_path[0] ? w->temp_path : w->final_path;
    if (member->meta.sparse) {
        // The stored pieces of a sparse member go to their places.
        if (const int err = expand_sparse_file(written, member->meta)) {
            eng_printf("qxeng: %s: %s, not extracted.\n", printable_name(w->final_path).c_str(),
                       std::strerror(err));
            abandon_target_write(w);
            ++failed_members;
            return;
        }
    }
    // Mode, owner and time go onto the completed file before it takes the
    // target's place: the name never shows the new bytes with the wrong
    // mode, and a file left incomplete never gets the member's time.
    set_member_time(written, member);
    const bool was_new = w->target_was_new;
    if (commit_target_write(w) != 0) {
        ++failed_members;
        return;
    }
    tell_file_placed(w->final_path, was_new);
}

// Writes the member's data into the open member record; the member is then
// finished. Returns the routine's result.
int write_member(TARFILE* archive, TARMEMBER* member, TargetWrite* w) {
    const char* path = w->final_path;
    // A move or copy hands plain files through the destination object.
    const char* outcome = (archive->mode & OPEN_KIND_MASK) == OPEN_NO_STREAM ? "not copied" : "not extracted";
    if (!(archive->mode & PASS_QUIET)) {
        eng_list(" x %s\tWriting ", printable_name(path).c_str());
        print_member_range(member);
    }
    if (!carries_data(member->nm1)) {
        member->close();
        settle_target(member, w, engine_state->error == 0);
        return finish_member(archive, member);
    }
    member->extract(archive, member->size, path);
    const int copy_error = engine_state->error;
    const int copy_errno = copy_write_errno();
    errno = 0;
    const int closed = member->close();
    if (copy_error == ERR_WRITE) {
        // A full disk or a failing device: this member is lost, but the
        // archive stands past its data and a later, smaller member may fit.
        report_write_failure(path, copy_errno ? copy_errno : EIO, outcome);
        abandon_target_write(w);
        ++failed_members;
        engine_state->error = 0;
    } else if (copy_error != 0) {
        abandon_target_write(w);
    } else if (engine_state->error == ERR_WRITE) {
        // The decoded bytes found no room: as for a plain member, this one
        // is lost and the later ones are still tried.
        const char* reason = system_reason(ERR_WRITE);
        report_write_failure(path, *reason ? 0 : ENOSPC, outcome);
        note_system_reason(ERR_WRITE, 0);
        abandon_target_write(w);
        ++failed_members;
        engine_state->error = 0;
    } else if (engine_state->error != 0) {
        // The data did not decode; the compression engine has said why.
        // The member fails, the archive is already past its data.
        eng_printf("Unable to extract %s\n", path);
        abandon_target_write(w);
        ++failed_members;
        engine_state->error = 0;
    } else if (closed != 0) {
        // A compressed member opens its target only when it is decoded.
        abandon_target_write(w);
        note_system_reason(ERR_OPEN);
        if (!ask_skip_unopened(path)) engine_state->error = ERR_OPEN;
    } else {
        settle_target(member, w, true);
    }
    return finish_member(archive, member);
}

// Only a later part of a plain member is written into the target itself: it
// goes on with what its earlier parts wrote there.
bool writes_in_place(const TARMEMBER* member, const char* mode, bool existed) {
    if (member->nm1 & NM1_COMPRESSED) return false;  // decoded afresh on close anyway
    return std::strcmp(mode, MODE_UPDATE) == 0 && existed && member->start_from != 0;
}

// The truncate question answered no: the old file's bytes past the member's
// end stay. They are copied after the new bytes in the file written beside
// the target, not by writing into the target, so that a member that fails
// leaves the old file whole.
bool keeps_old_tail(const TARMEMBER* member, const char* mode, bool existed, int64_t old_size) {
    if (member->nm1 & NM1_COMPRESSED) return false;  // decoding writes the whole file afresh
    return std::strcmp(mode, MODE_UPDATE) == 0 && existed && member->start_from == 0 &&
           old_size > member->size_of_file;
}

}  // namespace

// A member whose bytes found no room (a full disk, a file size limit):
// named with the system's reason (err, or the one noted for the write
// error when err is 0), in an error box where there is a host.
void report_write_failure(const char* path, int err, const char* outcome) {
    const std::string text = std::string("qxeng: ") + path + ": " +
                             (err ? std::strerror(err) : system_reason(ERR_WRITE)) + "; " + outcome + ".\n";
    eng_message(ERROR_CAPTION, text.c_str());
}

int extract_member(void* op, TARFILE* archive, TARMEMBER* member, pass_ctx* ctx) {
    const int name_prefix = op ? *static_cast<const int*>(op) : 0;
    const char* destination = ".";
    if (ctx && ctx->names && ctx->names[0] && ctx->names[0][0]) destination = ctx->names[0];

    char path[PATH_BUF];
    if (std::strlen(destination) >= sizeof path) {
        eng_printf("Skipping %s: the target path is too long.\n", member->name);
        return pass_over_failed(archive, member);
    }
    std::strcpy(path, destination);
    if (magic_strcat_slash(path, member->name, name_prefix) != MAGIC_OK)
        return pass_over_failed(archive, member);
    remove_dot_segments(path);
    // A name that comes to nothing once its drive, separators and dot
    // parts are gone ("C:", "/", "./") names the destination itself. A
    // directory member says no more than that it is there; any other member
    // has no name of its own to go under. Either way its data is passed
    // over, or it would be read as the next header.
    if (path[0] == '\0' || (pathnameisdir(path) && !member_is_directory(member))) {
        if (member_is_directory(member)) {
            tar_skip_member(archive, member);
            return engine_state->error != 0 ? 1 : 0;
        }
        eng_printf("Skipping %s: its name leaves no file to extract it to.\n",
                   printable_name(member->name).c_str());
        return pass_over_failed(archive, member);
    }
    const int32_t kind = member->nm1 & NM1_KIND_MASK;
    // Every target counts as met, whatever becomes of it.
    const bool surely_free = claim_target_name(path);
    // What a member still being decoded will put in place must be there
    // before anything at or under its name is looked at; a link (or a way
    // through one this run made) may lead anywhere, so nothing is left out
    // before it. A way that passes no such link names what it names, and
    // the members being decoded were checked the same way.
    if (kind == NM1_HARD_LINK || kind == NM1_SYMLINK || through_link_made(path) || decoding_towards(path))
        settle_decoded_members();
    if ((kind == NM1_SYMLINK || kind == NM1_HARD_LINK) && path_exists(path) && !stat_is_dir(path) &&
        !is_link_path(path)) {
        // A link takes the place of what is there only as a file would.
        const char* unused = MODE_NEW;
        int64_t unused_size = 0;
        if (decide_existing(path, member, &unused, &unused_size) == Decision::Skip)
            return skip_member(archive, member, path);
    }
    // Directories and links are made here, with no data of their own. The
    // archive must still be past the entry for the next header to be found.
    const SpecialResult special = extract_special_member(member, path, archive);
    if (special == SpecialResult::Failed) return pass_over_failed(archive, member);
    if (special == SpecialResult::Done) {
        if (!(archive->mode & PASS_QUIET) && !pathnameisdir(path) && kind != NM1_NO_DATA) {
            eng_list(" x %s\tWriting ", printable_name(path).c_str());
            print_member_range(member);
        }
        note_extracted(member->name, path);
        tar_skip_member(archive, member);
        return engine_state->error != 0 ? 1 : 0;
    }

    // A later part of a split member goes only where its earlier parts went.
    bool left_incomplete = false;
    const PartCheck part = check_part(member, path, &left_incomplete);
    if (left_incomplete) {
        // Its parts so far are thrown away: the old file stays.
        drop_split_write();
        ++failed_members;
    }
    if (part == PartCheck::Refuse) return pass_over_failed(archive, member);
    if (part == PartCheck::Skip) {
        note_part(member, path, false);
        return skip_member(archive, member, path);
    }

    // One look at the target's name serves every question about it. None is
    // needed for a member decoded straight into a new file at a name that
    // nothing can hold yet: such a file takes only a free name.
    const bool direct = decodes_directly(member);
    const Presence presence = surely_free && direct ? Presence::None : path_presence(path);
    const bool existed = presence != Presence::None;
    const bool link_at_target = presence == Presence::Link;
    if (target_refused(path, archive, existed)) {
        note_part(member, path, false);
        return pass_over_failed(archive, member);
    }

    build_target_dirs(path);
    // The questions about an existing target are the first part's; the
    // later parts go on writing into what it began.
    const char* mode = member->start_from != 0 ? MODE_UPDATE : MODE_NEW;
    int64_t old_size = 0;
    if (member->start_from == 0 && existed &&
        decide_existing(path, member, &mode, &old_size) == Decision::Skip) {
        note_part(member, path, false);
        // What is kept there stands for the member: a later hard link of
        // this run goes to it.
        if (kind == NM1_WHOLE) note_extracted(member->name, path);
        return skip_member(archive, member, path);
    }

    // A read-only file is not made writable by extraction.
    if (existed && !link_at_target && (get_file_attributes(path) & FA_RDONLY) && !stat_is_dir(path)) {
        note_part(member, path, false);
        if (ask_skip_unopened(path)) return skip_member(archive, member, path);
        engine_state->error = ERR_OPEN;
        return 1;
    }

    TargetWrite w;
    char write_name[PATH_BUF];
    bool ready = false;
    // A whole compressed member is decoded into the new file as it is
    // made; the rest open it by name.
    int fd = -1;
    if (member->start_from != 0 && resume_split_write(&w, path, write_name)) {
        ready = true;
        mode = MODE_UPDATE;
    } else {
        const bool in_place = !link_at_target && writes_in_place(member, mode, existed);
        const bool keep_tail = !link_at_target && keeps_old_tail(member, mode, existed, old_size);
        ready =
            begin_target_write(&w, path, in_place, keep_tail, write_name, existed, direct ? &fd : nullptr);
        if (!ready && errno == ENOENT && !known_directories.empty()) {
            // A directory this run found was removed meanwhile: made again.
            forget_target_dirs();
            build_target_dirs(path);
            ready = begin_target_write(&w, path, in_place, keep_tail, write_name, existed,
                                       direct ? &fd : nullptr);
        }
        if (!ready && (errno == EMFILE || errno == ENFILE) && decoding_members()) {
            // The members still being decoded hold a file open each: once
            // they are settled, this one opens as it would with one thread.
            settle_decoded_members();
            ready = begin_target_write(&w, path, in_place, keep_tail, write_name, existed,
                                       direct ? &fd : nullptr);
        }
    }
    if (ready && fd >= 0) {
        note_part(member, path, true);
        decode_into_target(archive, member, &w, fd);
        return finish_member(archive, member);
    }
    // The member temporary file is decoded on close, with reports of its own.
    if (member->nm1 & NM1_COMPRESSED) settle_decoded_members();
    if (ready) {
        const std::string stored_name = member->name;
        member->meta.shown_name = path;
        std::memcpy(member->name, write_name, sizeof write_name);
        errno = 0;
        if (member->open_target(mode)) {
            note_part(member, path, true);
            const int32_t failed_before = failed_members;
            const int result = write_member(archive, member, &w);
            // Later hard links of this run may point to a complete file.
            if (failed_members == failed_before && kind != NM1_CONTINUED)
                note_extracted(stored_name.c_str(), path);
            return result;
        }
    }
    note_system_reason(ERR_OPEN);
    abandon_target_write(&w);
    std::memcpy(member->name, path, sizeof path);
    note_part(member, path, false);
    if (ask_skip_unopened(path)) return skip_member(archive, member, path);
    engine_state->error = ERR_OPEN;
    return 1;
}

int set_member_time(const char* path, TARMEMBER* member) {
    // The time, and with it the mode and owner the member carries.
    return apply_member_meta(path, member);
}

namespace {

std::string range_text(long offset, long expected, long length) {
    char text[64];
    if (offset == 0 && expected == length)
        std::snprintf(text, sizeof text, "%ld bytes\n", length);
    else if (expected == length)
        std::snprintf(text, sizeof text, "%ld..%ld (end)\n", offset, offset + length - 1);
    else
        std::snprintf(text, sizeof text, "%ld..%ld\n", offset, offset + length - 1);
    return text;
}

std::string member_range_text(const TARMEMBER* member) {
    const long offset = static_cast<long>(member->start_from);
    switch (member->nm1 & NM1_KIND_MASK) {
        case NM1_HARD_LINK: return "linked to " + printable_name(member->linkname) + "\n";
        case NM1_SYMLINK: return "symbolic link to " + printable_name(member->linkname) + "\n";
        case NM1_WHOLE:
        case NM1_FINAL_PART:
        case NM1_NO_DATA: return range_text(offset, member->size, member->size);
        default: return range_text(offset, 2147483647L, member->size);
    }
}

}  // namespace

void print_range(long offset, long expected, long length) {
    eng_list("%s", range_text(offset, expected, length).c_str());
}

void print_member_range(const TARMEMBER* member) { eng_list("%s", member_range_text(member).c_str()); }

std::string member_line(const char* path, const TARMEMBER* member) {
    return " x " + printable_name(path) + "\tWriting " + member_range_text(member);
}

int ask_skip_unopened(const char* path) {
    // Skipped or not, the file is not handled, and the run's status says so.
    ++failed_members;
    // The file is named whether or not the question is asked: with an
    // answer for all (-y, or Y once) it would otherwise go unnamed.
    if (const char* reason = system_reason(ERR_OPEN); *reason)
        eng_printf("Unable to open: %s: %s\n", path, reason);
    else
        eng_printf("Unable to open: %s\n", path);
    note_system_reason(ERR_OPEN, 0);  // said; it belongs to this file alone
    if (!has_all(skip_error_policy)) ask_policy("Skip file with errors? [(y)/n/Y/N]", &skip_error_policy, 1);
    return has_yes(skip_error_policy) ? 1 : 0;
}

int32_t extract_failures() { return failed_members; }

void finish_extract_pass() {
    end_member_decoding();
    if (part_left_in_transit()) ++failed_members;
    // What the member's parts left is of no use without the rest.
    drop_split_write();
    if (lz_temp_path.kept) temp_discard(lz_temp_path);
}
