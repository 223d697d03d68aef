// Moving and copying files into a directory, and running a command for every
// file found under the given paths.
#include "pass/other_operations.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_ops.h"
#include "archive/read_buffer.h"
#include "archive/tar_file.h"
#include "archive/tar_member.h"
#include "commands/command_template.h"
#include "commands/dispatcher.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "core/printable.h"
#include "core/process_exit.h"
#include "core/questions.h"
#include "osdep/dir_search.h"
#include "osdep/file_attrs.h"
#include "osdep/file_identity.h"
#include "osdep/file_io.h"
#include "osdep/file_meta.h"
#include "osdep/file_names.h"
#include "osdep/file_times.h"
#include "osdep/fs_ops.h"
#include "osdep/paths.h"
#include "osdep/volume_id.h"
#include "pass/add_paths.h"
#include "pass/extract_member.h"
#include "pass/member_routines.h"
#include "pass/path_qualify.h"
#include "pass/path_walk.h"
#include "pass/selection.h"
#include "stream/file_removal.h"
#include "stream/member_records.h"

namespace {

// A fresh member record for a found file: the first two header numbers of
// the engine, then the search record's fields.
std::unique_ptr<TARMEMBER> member_for(TARFILE* archive, const char* prefix, const dta* found) {
    std::unique_ptr<TARMEMBER> member(make_member_record(MEMBER_PLAIN, archive));
    if (!member) return nullptr;
    member->level = engine_state->level;
    member->os_kind = engine_state->host_kind;
    if (dta_to_member(member.get(), prefix, found) != 0) return nullptr;
    return member;
}

void drop_trailing_separator(char* name) {
    size_t n = std::strlen(name);
    // A root ("/", "C:\") keeps its separator: without it, it names
    // something else.
    if (n > 1 && is_path_separator(name[n - 1]) && name[n - 2] != ':') name[n - 1] = '\0';
}

const char* first_name(const pass_ctx* ctx) {
    if (ctx && ctx->names && ctx->names[0] && ctx->names[0][0]) return ctx->names[0];
    return ".";
}

}  // namespace

int32_t paths_not_found() { return missing_paths; }

namespace {

// A rename that failed: the file stays where it was and counts as not
// moved, whether the walk goes on past it (skipped) or stops there.
void report_move_failure(const char* source) {
    note_system_reason(ERR_OPEN);
    if (!ask_skip_unopened(source)) engine_state->error = ERR_OPEN;
}

}  // namespace

int move_path(const char* source, const char* target) {
    if (engine_state->verbose)
        eng_list(" m %s -> %s\n", printable_name(source).c_str(), printable_name(target).c_str());
    // The rename of the platform of origin fails when the target exists; a
    // POSIX rename would replace it without a word.
    if (path_exists(target)) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(source, target);
}

namespace {

// Where a found path lands below the destination dest (its first root_len
// characters being the argument's), into target (PATH_BUF). False when it
// does not fit.
bool moved_path(const char* dest, const char* name, int root_len, char* target) {
    if (std::strlen(dest) >= PATH_BUF) return false;
    std::strcpy(target, dest);
    if (magic_strcat_slash(target, name, root_len) != MAGIC_OK) return false;
    remove_dot_segments(target);
    return true;
}

}  // namespace

int rename_member(void* op, TARFILE* destination, TARMEMBER* member, pass_ctx* ctx) {
    (void)destination;
    const int root_len = op ? *static_cast<const int*>(op) : 0;
    char target[PATH_BUF];
    const char* dest = first_name(ctx);
    if (std::strlen(dest) >= sizeof target) {
        eng_printf("Skipping %s: the target path is too long.\n", member->name);
        return 0;
    }
    if (!moved_path(dest, member->name, root_len, target)) return 0;
    build_path_dirs(target);

    if (!rename_to[0]) {
        PATHSPEC spec;
        test_path(&spec, dest);
        if (spec.error == 0 && spec.status.is_dir) {
            std::snprintf(rename_to, sizeof rename_to, "%s", spec.fullspec);
        } else {
            std::string question = std::string("Unable to chdir to ") + target + ", proceed ? [y/N]";
            if (!ask_confirm(question.c_str(), nullptr)) eng_exit(0);
        }
    }

    engine_state->error = ERR_NONE;
    // A file moved onto itself (under its own name or another of its names)
    // would be lost by the source removal that follows a move.
    FileIdentity from, to;
    if (path_identity(member->name, &from) == 0 && path_identity(target, &to) == 0 && same_file(from, to)) {
        eng_printf("qxeng: %s is the file being moved; not moved.\n", target);
        ++missing_paths;
        return 0;
    }
    if (move_path(member->name, target) != 0) report_move_failure(member->name);
    return engine_state->error != ERR_NONE ? 1 : 0;
}

int move_member(void* op, TARFILE* archive, TARMEMBER* member, pass_ctx* ctx) {
    (void)member;
    bool copy = op && static_cast<const MoveOptions*>(op)->mode == MOVE_ALWAYS_COPY;
    if (!ctx || !ctx->names || !ctx->names[0] || !archive) return 1;
    const char* destination = archive->path;

    PATHSPEC source_spec;
    PATHSPEC dest_spec;
    test_path(&source_spec, ctx->names[0]);
    test_path(&dest_spec, destination);

    // The destination is known from the start, so that a walk of a tree that
    // holds it never enters it (the first rename would note it only later).
    if (!rename_to[0] && dest_spec.error == 0 && dest_spec.status.is_dir)
        std::snprintf(rename_to, sizeof rename_to, "%s", dest_spec.fullspec);

    if (!copy) {
        const bool single = !ctx->names[1] || !ctx->names[1][0];
        if (single && source_spec.error == 0 && source_spec.status.is_dir && dest_spec.error != 0 &&
            ctx->names[0][0] != '.' && std::strcmp(source_spec.location, dest_spec.location) == 0) {
            if (move_path(ctx->names[0], destination) != 0) report_move_failure(ctx->names[0]);
            return 1;
        }
        if (!same_volume(ctx->names[0], destination)) {
            if (engine_state->verbose)
                eng_printf("Source and destination drives different. Copying files instead ...\n");
            copy = true;
        }
    }

    for (const char** name = ctx->names; *name && **name; ++name) {
        TARWALK walk;
        walk.tar_name = ctx->tar_name;
        walk.flags = ctx->flags;
        walk.archive = archive;
        walk.root_len = static_cast<int32_t>(std::strlen(*name));
        walk.copy = copy ? 1 : 0;
        walk.routine = copy ? extract_member : rename_member;
        missing_paths += atPathTraverse(*name, &walk.root_len, tar_pass_func, &walk);
        if (engine_state->error == ERR_CD || engine_state->error == ERR_OPEN) break;
    }
    return 1;
}

namespace {

// A directory of the tree goes along with its files, empty or not: it is
// made at its place in the destination when the walk comes to it (with its
// permission bits, so a private directory never stands open even for a
// moment) and gets its time after its contents. One that was there already
// keeps its own.
void carry_directory(TARWALK* walk, TARMEMBER* member, const dta* found, int kind) {
    const char* dest = walk->archive ? walk->archive->path : nullptr;
    if (!dest || !*dest) return;
    char source[PATH_BUF];
    std::snprintf(source, sizeof source, "%s", member->name);
    drop_trailing_separator(source);
    char target[PATH_BUF];
    if (!moved_path(dest, source, walk->root_len, target)) return;
    drop_trailing_separator(target);
    const uint32_t type = found->ffblk.mode & STMODE_TYPE_MASK;
    const uint32_t bits = found->ffblk.mode & 0777;
    if (kind == ENTRY_DIR_FIRST) {
        if (path_exists(target)) return;
        build_path_dirs(target);
        if (make_directory(target) != 0) return;
        if (type == STMODE_DIR) set_file_mode(target, bits | 0700);  // its owner fills it first
        walk->made_dirs.insert(target);
        return;
    }
    if (!walk->made_dirs.erase(target)) return;
    if (type == STMODE_DIR) set_file_mode(target, bits);
    set_file_times(target, found->ffblk.access_time, found->ffblk.time_write);
}

}  // namespace

int tar_pass_func(void* data, const char* prefix, dta* found) {
    TARWALK* walk = static_cast<TARWALK*>(data);
    // Its path would name another file in the destination, which a moved
    // file of that name may already hold (x\..\a.txt lands on a.txt).
    const int kind = entry_kind(found);
    const bool backslash = found_name_holds_backslash(found);
    if (backslash && kind == ENTRY_DIR_FIRST) {
        report_backslash_name(
            prefix, found, walk->copy ? "not copied, nor anything in it" : "not moved, nor anything in it");
        ++missing_paths;
        return WALK_NO_DESCEND;
    }
    if (!selected_file(prefix, found, nullptr)) return WALK_GO_ON;
    if (backslash && kind == ENTRY_FILE) {
        report_backslash_name(prefix, found, walk->copy ? "not copied" : "not moved");
        ++missing_paths;
        return WALK_GO_ON;
    }
    std::unique_ptr<TARMEMBER> member = member_for(walk->archive, prefix, found);
    if (!member) return WALK_GO_ON;

    if (rename_to[0] && kind == ENTRY_DIR_FIRST) {
        char qualified[PATH_BUF] = "";
        if (qualify_directory(qualified, member->name) != 0) {
            engine_state->error = ERR_CD;
            return WALK_STOP;
        }
        if (same_file_name(qualified, rename_to)) return WALK_NO_DESCEND;
    }
    if (kind == ENTRY_DIR_FIRST || kind == ENTRY_DIR_SECOND) carry_directory(walk, member.get(), found, kind);
    if (kind != ENTRY_FILE) {
        if (!walk->copy && kind == ENTRY_DIR_SECOND) {
            drop_trailing_separator(member->name);
            // A directory that still holds something stays, silently: what
            // was not moved out of it has been named already.
            const int err = remove_path(member->name);
            if (err != 0 && err != ENOENT) {
                eng_printf("qxeng: %s cannot be removed: %s.\n", printable_name(member->name).c_str(),
                           std::strerror(err));
                ++missing_paths;
            }
        }
        return WALK_GO_ON;
    }

    const char* names[] = {walk->archive->path, nullptr};
    pass_ctx ctx{names, walk->flags, walk->tar_name};
    int root_len = walk->root_len;

    FILE* source = nullptr;
    // Only a file's bytes are copied: a pipe would be waited on for ever,
    // and a link or a device is no file whose bytes could stand for it.
    // (Where the search tells no kind, every entry that is no directory is
    // a file.)
    const uint32_t type = found->ffblk.mode & STMODE_TYPE_MASK;
    if (walk->copy && type != 0 && type != STMODE_FILE) {
        eng_printf("qxeng: %s is %s; not copied.\n", printable_name(member->name).c_str(),
                   type == STMODE_LINK ? "a symbolic link" : "not a regular file");
        ++missing_paths;
        return WALK_GO_ON;
    }
    if (walk->copy) {
        source = qx_fopen(member->name, "r");
        if (!source) {
            note_system_reason(ERR_OPEN);
            if (ask_skip_unopened(member->name)) return WALK_GO_ON;
            engine_state->error = ERR_OPEN;
            return WALK_STOP;
        }
        // The read buffer belongs to one stream at a time: the file stands in
        // for the archive's data while it is copied.
        tar_reset_buffer();
        walk->archive->file = source;
    }
    const int result = walk->routine(&root_len, walk->archive, member.get(), &ctx);
    if (source) {
        tar_reset_buffer();
        walk->archive->file = nullptr;
        std::fclose(source);
    }
    return result == 0 ? WALK_GO_ON : WALK_STOP;
}

int run_on_found_file(void* data, const char* prefix, dta* found) {
    TARWALK* walk = static_cast<TARWALK*>(data);
    // Its path would name another file, which the command would be run on
    // ($r of ..\x.txt is the x.txt above the tree). A directory is refused
    // whatever the selection, as the walk does not enter it.
    const int kind = entry_kind(found);
    const bool backslash = found_name_holds_backslash(found);
    if (backslash && kind == ENTRY_DIR_FIRST) {
        report_backslash_name(prefix, found, "no command run for it or anything in it");
        ++missing_paths;
        return WALK_NO_DESCEND;
    }
    if (!selected_file(prefix, found, nullptr)) return WALK_GO_ON;
    if (kind == ENTRY_DIR_FIRST) return WALK_GO_ON;
    if (backslash) {
        report_backslash_name(prefix, found, "no command run for it");
        ++missing_paths;
        return WALK_GO_ON;
    }
    std::unique_ptr<TARMEMBER> member = member_for(walk->archive, prefix, found);
    if (!member) return WALK_GO_ON;
    drop_trailing_separator(member->name);

    set_command_member(member.get());
    const std::vector<std::string> words = expand_command_words(engine_state->command, member->name);
    const int result = run_command_words(words, found);
    set_command_member(nullptr);
    return result == 0 ? WALK_GO_ON : WALK_STOP;
}

int run_on_paths(void* op, TARFILE* archive, TARMEMBER* member, pass_ctx* ctx) {
    (void)op;
    (void)member;
    if (!ctx || !ctx->names) return 1;
    const int failures_before = command_start_failures();
    for (const char** name = ctx->names; *name && **name; ++name) {
        TARWALK walk;
        walk.tar_name = ctx->tar_name;
        walk.flags = ctx->flags;
        walk.archive = archive;
        missing_paths += atPathTraverse(*name, nullptr, run_on_found_file, &walk);
        // A command that cannot be started fails the same way for every file.
        if (command_start_failures() != failures_before) break;
    }
    return 1;
}
