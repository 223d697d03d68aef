// The adding pass: every path the user gave is walked, and every selected
// file found is written into the archive as a member.
#include "pass/add_paths.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "archive/archive_ops.h"
#include "archive/archive_times.h"
#include "archive/tar_file.h"
#include "archive/tar_member.h"
#include "archive/volume_set.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "osdep/dir_search.h"
#include "osdep/file_attrs.h"
#include "osdep/file_identity.h"
#include "osdep/file_names.h"
#include "osdep/paths.h"
#include "osdep/temp_registry.h"
#include "pass/file_meta_add.h"
#include "pass/member_routines.h"
#include "pass/path_qualify.h"
#include "pass/path_walk.h"
#include "pass/selection.h"
#include "pass/write_member.h"
#include "stream/compress_ahead.h"
#include "stream/member_records.h"

namespace {

// Set when a walk stopped because the archive could not take more.
bool stopped = false;

// What the run in progress knows of the archive it writes, so that the
// archive never ends up inside itself.
struct ArchiveIdentity {
    std::string name;       // the file name alone
    std::string qualified;  // the fully qualified path; empty when unknown
};
ArchiveIdentity archive_identity;

void note_archive(const char* path) {
    archive_identity = {};
    if (!path || !*path || f_stdio_) return;
    char name[PATH_BUF] = "";
    dirsplit(path, nullptr, name);
    PATHSPEC spec;
    test_path(&spec, path);
    archive_identity.name = name;
    archive_identity.qualified = spec.fullspec;
}

// Qualifying a path is dearer than a listing: only a file of the archive's
// own name is looked at closely.

bool is_the_archive(const char* found_name, const char* path) {
    if (archive_identity.qualified.empty() || !same_file_name(archive_identity.name, found_name))
        return false;
    PATHSPEC spec;
    test_path(&spec, path);
    return same_file_name(archive_identity.qualified, spec.fullspec);
}

// The file at path is the one the archive is being written into (the
// standard output included, when it is redirected into the tree).

// Failures that concern one file alone: nothing of it reached the archive,
// or its part was completed, so the archive is sound and the walk goes on.
bool file_failure(int32_t code) {
    return code == ERR_OPEN || code == ERR_UNEXPECTED_EOF || code == ERR_OVERFLOW;
}

void report_path_errno(const char* prefix, const char* name, int err) {
    std::string text = prefix;
    if (!text.empty() && !is_path_separator(static_cast<unsigned char>(text.back()))) text += PATH_SEP;
    text += name;
    errno = err;
    int32_t saved = engine_state->error;
    engine_state->error = ERR_ERRNO;
    report_error(text.c_str());
    engine_state->error = saved;
}

}  // namespace

bool is_archive_stream(const TARFILE* archive, const char* path) {
    if (!archive || !archive->file) return false;
    FileIdentity stream, found;
    return fd_identity(stream_fd(archive->file), &stream) == 0 && path_identity(path, &found) == 0 &&
           same_file(stream, found);
}

int32_t add_failures() { return add_failed_paths; }
int32_t members_added() { return added_members; }

int dta_to_member(TARMEMBER* member, const char* prefix, const dta* found) {
    size_t prefix_len = std::strlen(prefix);
    if (prefix_len >= sizeof member->name ||
        (std::memcpy(member->name, prefix, prefix_len + 1),
         join_path(member->name, found->name, sizeof member->name) != 0)) {
        member->name[0] = '\0';
        return -1;
    }
    member->size = static_cast<int32_t>(found->size);
    member->size_of_file = member->size;
    member->tardate = static_cast<int32_t>(found->time >> 16);
    member->tartime = found->time & 0xFFFFu;
    member->attr = found->attr;
    member->nm1 = 0;
    tar_time_cvt(&member->time, member->tardate, member->tartime);
    take_file_meta(member, found);
    return 0;
}

namespace {

int add_one_file(TARWALK* walk, const char* prefix, dta* found) {
    const bool directory = (found->attr & FA_DIREC) != 0;
    // A directory goes in once, before what it holds, so that an empty one
    // comes back and its mode and time are kept.
    if (directory && found->visit != 0) return WALK_GO_ON;
    if (!directory && !selected_file(prefix, found, nullptr)) return WALK_GO_ON;
    // Its path would name another file: stored under it, it would land
    // elsewhere, outside the tree or over another member. A directory is
    // refused whatever the selection, as the walk does not enter it.
    if (found_name_holds_backslash(found)) {
        report_backslash_name(prefix, found, directory ? "not added, nor anything in it" : "not added");
        ++add_failed_paths;
        return directory ? WALK_NO_DESCEND : WALK_GO_ON;
    }
    // A selection picks files: a run that asks for some files only gets
    // the directories their names make.
    if (directory && (!select_list.empty() || newer_than != 0)) return WALK_GO_ON;

    TARFILE* archive = walk->archive ? walk->archive : gtar_tp;
    // A tar header has no room for the compression flag.
    intptr_t selector = archive && archive->variant == VARIANT_UNIX_TAR ? MEMBER_PLAIN : member_selector;
    std::unique_ptr<TARMEMBER> member(new_member(archive, selector));
    alloc_check(member.get(), "member record");
    member->level = engine_state->level;
    member->os_kind = engine_state->host_kind;
    if (dta_to_member(member.get(), prefix, found) != 0) {
        report_path_errno(prefix, found->name, ENAMETOOLONG);
        ++add_failed_paths;
        return WALK_GO_ON;
    }

    const uint32_t type = found->ffblk.mode & STMODE_TYPE_MASK;
    bool special = true;
    if (directory) {
        make_directory_member(member.get());
    } else if (type == STMODE_LINK) {
        if (!search_keeps_links) {
            // -h, and the link leads nowhere: nothing to follow.
            eng_printf("qxeng: %s: a symbolic link whose target does not exist, not added.\n", member->name);
            ++add_failed_paths;
            return WALK_GO_ON;
        }
        if (!make_symlink_member(member.get())) {
            ++add_failed_paths;
            return WALK_GO_ON;
        }
    } else if (!make_hard_link_member(member.get(), found)) {
        special = false;
    }
    // The search record keeps 32 bits of the size; the status has them all.
    FileStatus status;
    if (!special && file_status(member->name, &status) == 0) {
        // A pipe or a device would block the reading or never end; the
        // formats have no entry for them.
        if (!status.is_regular) {
            eng_printf("qxeng: %s is not a regular file, not added.\n", member->name);
            return WALK_GO_ON;
        }
        if (status.size > ADD_SIZE_LIMIT) {
            eng_printf("qxeng: %s is 2 GiB or larger: the archive cannot hold it, not added.\n",
                       member->name);
            ++add_failed_paths;
            return WALK_GO_ON;
        }
        member->size = member->size_of_file = static_cast<int32_t>(status.size);
    }
    if (is_archive_stream(archive, member->name)) {
        // The new archive is written under a name of its own until it is
        // complete: the walk meets it under that name.
        eng_printf("qxeng: %s is the archive itself, not added.\n", archive->path);
        return WALK_GO_ON;
    }
    if (const char* volume = held_volume_name(member->name)) {
        // A full volume of the set being written, waiting for its name.
        eng_printf("qxeng: %s is a volume of the archive itself, not added.\n", volume);
        return WALK_GO_ON;
    }
    if (is_the_archive(found->name, member->name)) {
        eng_printf("qxeng: %s is the archive itself, not added.\n", member->name);
        return WALK_GO_ON;
    }

    const bool follows_current = archive == gtar_tp;
    int written = write_member(member.get(), walk->tar_name, walk->flags, archive);
    // A change of volume has replaced the archive.
    if (follows_current && walk->archive) walk->archive = gtar_tp;
    if (written) {
        remember_stored(*member, found);
        ++added_members;
        return WALK_GO_ON;
    }
    if (file_failure(engine_state->error)) {
        ++add_failed_paths;
        engine_state->error = ERR_NONE;
        return WALK_GO_ON;
    }
    stopped = true;
    return WALK_STOP;
}

// While members are compressed ahead, the files the walk finds wait here a
// while before they are added: the workers meanwhile compress the ones
// queued after the file being written. Each is added exactly as it would
// have been at once, in the walk's order, so the archive and every message
// are the same as without workers.
struct HeldFile {
    std::string prefix;
    dta found;
};
std::deque<HeldFile> held;
// Files held at most: enough to keep every worker busy while the pass
// writes, few enough for the temporary files of their streams.
size_t held_limit = 0;

// Adds held files, oldest first, until at most keep are left. False when
// the adding stopped (the rest is dropped: the walk would not have come to
// them).
bool add_held(TARWALK* walk, size_t keep) {
    while (held.size() > keep && !stopped) {
        HeldFile file = std::move(held.front());
        held.pop_front();
        add_one_file(walk, file.prefix.c_str(), &file.found);
    }
    if (stopped) held.clear();
    return !stopped;
}

bool release_held(void* walk) { return add_held(static_cast<TARWALK*>(walk), 0); }

// The path of a file the walk found under prefix; false when it does not fit.
bool found_path(const char* prefix, const dta* found, char (&path)[PATH_BUF]) {
    const size_t length = std::strlen(prefix);
    if (length >= sizeof path) return false;
    std::memcpy(path, prefix, length + 1);
    return join_path(path, found->name, sizeof path) == 0;
}

// The stream of a file the pass will come to, queued for a worker when the
// file is one the pass would compress.
void queue_ahead(const char* prefix, const dta* found) {
    // Directories and links are stored without data.
    if ((found->attr & FA_DIREC) || (found->ffblk.mode & STMODE_TYPE_MASK) == STMODE_LINK) return;
    if (found_name_holds_backslash(found)) return;  // refused by name
    if (!selected_found_file_peek(prefix, found) || found->size > static_cast<uint32_t>(ADD_SIZE_LIMIT))
        return;
    char path[PATH_BUF];
    if (!found_path(prefix, found, path)) return;
    compress_ahead_queue(path, static_cast<int32_t>(found->size));
}

// A file this run made in its temporary directory, which a walk over that
// directory meets (maybe just before it goes): never the user's to add.
bool is_own_temporary(const char* prefix, const dta* found) {
    if (found->attr & FA_DIREC) return false;
    char path[PATH_BUF];
    return found_path(prefix, found, path) && made_by_this_run(path);
}

// The holding of one adding pass, undone however the pass ends.
struct HoldScope {
    HoldScope(TARWALK* walk, size_t limit) {
        held.clear();
        held_limit = limit;
        set_walk_release(release_held, walk);
    }
    ~HoldScope() {
        set_walk_release(nullptr, nullptr);
        held.clear();
        held_limit = 0;
    }
    HoldScope(const HoldScope&) = delete;
    HoldScope& operator=(const HoldScope&) = delete;
};

}  // namespace

int add_found_file(void* data, const char* prefix, dta* found) {
    auto* walk = static_cast<TARWALK*>(data);
    // Once the archive itself failed, nothing more can go into it.
    if (stopped) return WALK_STOP;
    if (is_own_temporary(prefix, found)) return WALK_GO_ON;
    if (held_limit == 0) return add_one_file(walk, prefix, found);
    queue_ahead(prefix, found);
    held.push_back(HeldFile{prefix, *found});
    held.back().found.handle = nullptr;  // the walk's open search stays the walk's
    if (!add_held(walk, held_limit)) return WALK_STOP;
    // A directory refused by name is refused when its turn comes; the walk
    // must not enter it now.
    const bool refused = (found->attr & FA_DIREC) && found->visit == 0 && found_name_holds_backslash(found);
    return refused ? WALK_NO_DESCEND : WALK_GO_ON;
}

int add_paths(void*, TARFILE* archive, TARMEMBER*, pass_ctx* ctx) {
    TARWALK walk;
    walk.tar_name = ctx->tar_name;
    walk.flags = ctx->flags;
    walk.archive = archive;
    note_archive(archive ? archive->path : nullptr);
    stored_files.clear();
    stopped = false;
    // Members whose streams the workers compress: those of a RIRAZO archive
    // (a tar header cannot say that data is compressed).
    const bool compressing =
        archive && archive->variant != VARIANT_UNIX_TAR && member_selector == MEMBER_COMPRESSED;
    HoldScope hold(&walk, compressing && compress_ahead_on() ? compress_ahead_depth() : 0);
    for (const char** name = ctx->names; name && *name && **name; ++name) {
        add_failed_paths += atPathTraverse(*name, nullptr, add_found_file, &walk);
        // The archive itself failed: what follows could not be written either.
        if (stopped) break;
    }
    add_held(&walk, 0);
    archive_identity = {};
    return 1;
}
