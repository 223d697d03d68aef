// One member written across volumes: as much of its stored data as each
// volume still holds goes into a part of its own, until all of it is out.
#include "pass/write_member.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_ops.h"
#include "archive/tar_file.h"
#include "archive/tar_member.h"
#include "archive/volume_names.h"
#include "archive/volume_set.h"
#include "archive/volume_write.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "core/questions.h"
#include "osdep/file_attrs.h"
#include "osdep/file_names.h"
#include "osdep/paths.h"
#include "osdep/platform.h"
#include "pass/pass_ctx.h"
#include "pass/path_qualify.h"
#include "stream/archive_overwrite.h"

namespace {

// Closes the member's source whatever way the writing ends.
struct SourceGuard {
    TARMEMBER* member;
    ~SourceGuard() {
        if (member->file) member->close();
        member->file = nullptr;
    }
};

void set_part_kind(TARMEMBER* m, int32_t offset) {
    // Directory entries and links keep their kind: they have no parts.
    const int32_t kind = m->nm1 & NM1_KIND_MASK;
    if (kind == NM1_NO_DATA || kind == NM1_HARD_LINK || kind == NM1_SYMLINK) return;
    m->nm1 = (m->nm1 & ~NM1_KIND_MASK) | (offset == 0 ? NM1_WHOLE : NM1_FINAL_PART);
}

// How much goes into the next part here, in *length. false when nothing
// fits. A member without data still needs room for its header and trailer.
bool part_fits(TARFILE* p, TARMEMBER* m, int32_t remaining, int32_t* length) {
    if (remaining == 0) {
        *length = 0;
        return can_write(p, member_part_size(m, 0)) != 0;
    }
    *length = fit_part(p, m, remaining);
    return *length != 0;
}

// The name a file is stored under: what extraction would make of it
// anyway. Extraction drops a drive and leading separators, and skips a
// member with a ".." part rather than write outside its destination, so a
// file added as ../x would be archived but never come back out.
bool to_stored_name(char* name) {
    const char* start = name;
    if (HAS_DRIVES && std::isalpha(static_cast<unsigned char>(start[0])) && start[1] == ':') start += 2;
    while (is_path_separator(static_cast<unsigned char>(*start))) ++start;
    // Everything up to the last ".." part goes.
    for (const char* p = start; *p;) {
        const char* end = p;
        while (*end && !is_path_separator(static_cast<unsigned char>(*end))) ++end;
        bool dotdot = end - p == 2 && p[0] == '.' && p[1] == '.';
        p = *end ? end + 1 : end;
        if (dotdot) start = p;
    }
    if (start == name || *start == '\0') return false;
    std::memmove(name, start, std::strlen(start) + 1);
    return true;
}

// True when path is one of the other volumes of the set that tar_name
// begins: written in this run, or left by an earlier one and about to be
// overwritten. Either way its bytes are the archive's own, not a file to
// add.
bool is_own_volume(const char* tar_name, const char* path) {
    std::vector<char> file(std::strlen(path) + 2, '\0');
    dirsplit(path, nullptr, file.data());
    const int32_t number = volume_number_of(tar_name, file.data());
    std::string volume;
    if (number == 0 || !volume_path(tar_name, number, &volume) || !volume_continues_set(tar_name, number))
        return false;
    PATHSPEC found, own;
    test_path(&found, path);
    test_path(&own, volume.c_str());
    return found.fullspec[0] != '\0' && same_file_name(found.fullspec, own.fullspec);
}

int fail(TARMEMBER* m, int32_t code) {
    if (code != ERR_NONE) engine_state->error = code;
    report_error(m->name);
    return 0;
}

// Without a volume to write to, nothing more can be added: the error is
// one of the archive, not of the member's file, so the adding stops and the
// pass ends in error rather than as a complete archive.
int stop_writing() {
    engine_state->error = ERR_WRITE;
    return 0;
}

// Replaces the archive p by a new one at path; the current archive and the
// member follow. Null when it cannot be opened (reported).
TARFILE* reopen(TARFILE* p, const char* path, uint32_t flags, bool current, TARMEMBER* m) {
    std::string name = path;
    tar_close(p);
    if (current) gtar_tp = nullptr;
    TARFILE* fresh = taropen(name.c_str(), static_cast<int32_t>(flags), engine_state->new_kind);
    if (!fresh) {
        report_error(name.c_str());
        return nullptr;
    }
    if (current) gtar_tp = fresh;
    m->archive = fresh;
    return fresh;
}

}  // namespace

int write_member(TARMEMBER* m, const char* tar_name, uint32_t flags, TARFILE* archive) {
    TARFILE* p = archive ? archive : gtar_tp;
    if (!p) return fail(m, ERR_INTERNAL);
    const bool current = p == gtar_tp;
    const bool measuring = is_measuring(p) != 0;
    engine_state->error = ERR_NONE;
    if (engine_state->go_on && !measuring && tar_name && is_own_volume(tar_name, m->name)) {
        eng_printf("qxeng: %s is a volume of the archive itself, not added.\n", m->name);
        return 1;
    }

    errno = 0;
    const int opened = m->open_source();
    SourceGuard guard{m};
    if (!measuring && (!opened || (!m->file && m->size != 0))) {
        note_system_reason(ERR_OPEN);
        return fail(m, ERR_OPEN);
    }
    if (to_stored_name(m->name) && !names_noted) {
        eng_printf("qxeng: leading drives, separators and \"..\" parts are removed from member names.\n");
        names_noted = true;
    }
    // Header lengths come from the member's format archive, which a measuring
    // archive (it has no format) must not replace.
    if (!measuring) m->archive = p;

    m->done = 0;
    int32_t remaining = m->size;
    int32_t offset = 0;
    bool fresh_volume = false;  // measuring: a simulated volume begun for this part
    // Even a member without data is written: one part of length 0.
    do {
        m->start_from = static_cast<uint32_t>(offset);
        int32_t length = remaining;
        set_part_kind(m, offset);
        if (engine_state->go_on) {
            for (;;) {
                set_part_kind(m, offset);
                if (part_fits(p, m, remaining, &length)) break;
                if (measuring) {
                    if (fresh_volume) return fail(m, ERR_WRITE);  // bigger than a whole disk
                    next_measure_volume(p);
                    fresh_volume = true;
                    continue;
                }
                if (p->state == 0) {
                    // Nothing written here yet, and still nothing fits.
                    std::string question = std::string("Unable to write to ") + p->path + ", retry ? [y/N]";
                    if (!ask_confirm(question.c_str(), nullptr)) return fail(m, ERR_WRITE);
                    // The volume is ours already: reopen it without asking.
                    // Its empty file must not take the volume's name.
                    p->abandoned = true;
                    p = reopen(p, p->path, flags | PASS_NO_ASK, current, m);
                    if (!p) return stop_writing();
                } else {
                    // This volume is full and whole. Side by side with the
                    // rest of its set it takes its name with them, at the
                    // end; a disk that is taken out must hold it now.
                    if (volumes_side_by_side) p->held_for_set = true;
                    tar_close(p);
                    if (current) gtar_tp = nullptr;
                    p = nullptr;
                    char next[PATH_BUF];
                    if (next_volume_name(next, tar_name, static_cast<int32_t>(flags), sizeof next))
                        return stop_writing();  // the user gave up at the disk question
                    // Another archive's volume, or any file of the user's,
                    // may hold the name (two sets whose names begin alike
                    // on Windows): the set is refused whole, and since its
                    // volumes wait for its end, nothing of it is in place.
                    if (volumes_side_by_side && path_exists(next) &&
                        !volume_continues_set(tar_name, current_volume - 1)) {
                        eng_printf("qxeng: %s is already there and is no volume of %s; nothing is written.\n",
                                   next, tar_name);
                        return stop_writing();
                    }
                    // A file kept at the overwrite question leaves the set
                    // unfinished: that is a failed run, not the quiet end
                    // that a refusal at the first volume is.
                    if (!(flags & PASS_NO_ASK) && !ask_archive_overwrite(next)) {
                        eng_printf("qxeng: %s is kept; the archive is not complete.\n", next);
                        return stop_writing();
                    }
                    TARFILE* fresh =
                        taropen(next, static_cast<int32_t>(flags | PASS_NO_ASK), engine_state->new_kind);
                    if (!fresh) {
                        report_error(next);
                        return stop_writing();
                    }
                    if (current) gtar_tp = fresh;
                    m->archive = fresh;
                    p = fresh;
                }
            }
        }
        if (measuring) {
            int32_t n = member_part_size(m, length);
            p->room -= n;
            p->overhead += n - length;
            p->state = STATE_WRITTEN;
            fresh_volume = false;
        } else {
            write_member_part(p, m, offset, remaining, length);
            // A name the format cannot hold was refused, by name, already.
            if (engine_state->error == ERR_OVERFLOW) return 0;
            if (engine_state->error != ERR_NONE) return fail(m, ERR_NONE);
        }
        remaining -= length;
        offset += length;
        m->done += length;
    } while (remaining > 0);
    return 1;
}
