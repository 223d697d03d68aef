#include "pass/member_meta.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_times.h"
#include "core/engine_state.h"
#include "core/output.h"
#include "osdep/file_attrs.h"
#include "osdep/file_identity.h"
#include "osdep/file_io.h"
#include "osdep/file_meta.h"
#include "osdep/file_times.h"
#include "osdep/fs_ops.h"
#include "osdep/paths.h"
#include "osdep/sibling_temp.h"
#include "pass/extract_observer.h"
#include "pass/path_qualify.h"
#include "pass/target_dirs.h"
#include "pass/target_write.h"

namespace {

std::string key_of(const char* name) {
    std::string k = name;
    std::replace(k.begin(), k.end(), '\\', '/');
    while (!k.empty() && k[0] == '/') k.erase(0, 1);
    return k;
}

int64_t member_seconds(const TARMEMBER* m) {
    if (m->meta.has_mtime) return m->meta.mtime;
    TARTIME t = m->time;
    return TARTIME2unixtime(&t);
}

// The umask of the run, read once (on the pass's thread: reading it means
// setting it).
uint32_t run_umask_bits() {
    if (run_umask < 0) run_umask = current_umask();
    return static_cast<uint32_t>(run_umask);
}

uint32_t permission_bits(const TARMEMBER* m) {
    uint32_t bits = m->meta.mode & STMODE_PERMS;
    if (!keep_special_mode_bits) bits &= ~STMODE_SPECIAL;
    // As tar for an ordinary user: the umask takes its bits away. With -p the
    // bits are kept as stored.
    if (!keep_special_mode_bits) bits &= ~run_umask_bits();
    return bits;
}

void fail_with(const TARMEMBER* m, const char* path, const char* why) {
    eng_printf("qxeng: %s: %s, not extracted.\n", path ? path : m->name, why);
}

// Makes a link at path through make(name) without ever leaving the name
// empty: the link is made under a fresh name beside it and takes the old
// file's place in one step, so that a link that cannot be made leaves what
// was there. A directory at the name stays. 0 or an errno.
template <typename Make>
int place_link(const char* path, Make make) {
    const uint32_t mode = link_status_mode(path);
    if (mode == 0) return make(path);
    if ((mode & STMODE_TYPE_MASK) == STMODE_DIR) return EISDIR;
    char beside[PATH_BUF];
    const int fd = create_sibling_temp(path, beside, sizeof beside, 0600);
    if (fd < 0) return errno ? errno : EIO;
    qx_close(fd);
    remove_file(beside);
    int err = make(beside);
    if (err != 0) return err;
    err = replace_file(beside, path);
    if (err != 0) remove_file(beside);
    return err;
}

}  // namespace

SpecialResult extract_special_member(TARMEMBER* m, const char* path, const TARFILE* archive) {
    const int32_t kind = m->nm1 & NM1_KIND_MASK;
    const bool directory_by_mode = m->meta.has_mode && (m->meta.mode & STMODE_TYPE_MASK) == STMODE_DIR;
    const bool directory = pathnameisdir(path) != 0 || directory_by_mode;
    if (!directory && kind != NM1_SYMLINK && kind != NM1_HARD_LINK) return SpecialResult::NotSpecial;
    if (target_refused(path, archive)) return SpecialResult::Failed;

    if (directory) {
        std::string dir = path;
        while (dir.size() > 1 && is_path_separator(static_cast<unsigned char>(dir.back()))) dir.pop_back();
        // A directory has no data: a member whose mode alone says directory
        // while it carries bytes is neither.
        if (directory_by_mode && !pathnameisdir(path) && kind != NM1_NO_DATA && m->size_of_file > 0) {
            fail_with(m, dir.c_str(), "its mode says directory, yet it holds data");
            return SpecialResult::Failed;
        }
        // A link at the directory's own name is never gone through: one this
        // run made may lead anywhere, and one the destination held already is
        // replaced by the directory, as tar programs do, so that what the
        // archive puts in it stays inside the destination (what the link led
        // to is left as it is).
        if (is_symbolic_link(dir.c_str())) {
            if (is_link_made(dir.c_str())) {
                fail_with(m, dir.c_str(), "a symbolic link made by this archive stands at its name");
                return SpecialResult::Failed;
            }
            if (const int err = remove_file(dir.c_str())) {
                fail_with(m, dir.c_str(), std::strerror(err));
                return SpecialResult::Failed;
            }
        }
        // Once its way is built the directory is there; a name without a
        // separator at its end builds only its parents, and a way that failed
        // (and said so) is made on its own, which names the failure.
        if ((build_target_dirs(path) != 0 || !pathnameisdir(path)) && !stat_is_dir(dir.c_str())) {
            if (make_directory(dir.c_str()) != 0) {
                fail_with(m, dir.c_str(), "the directory cannot be made");
                return SpecialResult::Failed;
            }
            tell_directory_made(dir.c_str());
        }
        pending_directories.push_back(
            {dir, m->meta.has_mode && platform_has_posix_meta(), m->meta.mode, member_seconds(m)});
        return SpecialResult::Done;
    }

    build_target_dirs(path);
    if (kind == NM1_SYMLINK) {
        const std::string text = m->linkname;
        const int err = place_link(path, [&](const char* at) { return make_symlink(text.c_str(), at); });
        if (err != 0) {
            fail_with(m, path, err == EISDIR ? "a directory stands at its name" : std::strerror(err));
            return SpecialResult::Failed;
        }
        // No later member of this run goes through it.
        note_link_made(path);
        set_link_time(path, member_seconds(m));
        if (running_as_root() && m->meta.has_owner) set_owner(path, m->meta.uid, m->meta.gid, true);
        return SpecialResult::Done;
    }
    // A hard link goes only to a member this run has extracted: never to a
    // file that happened to be there.
    std::string target;
    if (!extracted_members.find(key_of(m->linkname), &target)) {
        fail_with(m, path, "its target was not extracted in this run");
        return SpecialResult::Failed;
    }
    // A link to the name itself (a tar that lists a file twice) or to the
    // file already there: nothing to make.
    FileIdentity here, there;
    if (path_identity(path, &here) == 0 && path_identity(target.c_str(), &there) == 0 &&
        same_file(here, there) && !is_symbolic_link(path))
        return SpecialResult::Done;
    // Asked only of an installation watching: whether the link takes a name nothing held.
    const bool was_new = extraction_observed() && path_exists(path) == 0;
    const int err = place_link(path, [&](const char* at) { return make_hard_link(target.c_str(), at); });
    if (err != 0) {
        fail_with(m, path, err == EISDIR ? "a directory stands at its name" : std::strerror(err));
        return SpecialResult::Failed;
    }
    // A second name of a symbolic link is a link like the first: whatever
    // was found free of links under that name no longer is.
    if (is_symbolic_link(path)) note_link_made(path);
    tell_file_placed(path, was_new);
    return SpecialResult::Done;
}

int apply_member_meta(const char* path, const TARMEMBER* m) {
    if (m->meta.has_owner && running_as_root()) {
        int64_t uid = m->meta.uid, gid = m->meta.gid;
        user_id(m->meta.uname, &uid);
        group_id(m->meta.gname, &gid);
        set_owner(path, uid, gid, false);
    }
    // After the owner: chown takes the set-id bits away.
    if (m->meta.has_mode && platform_has_posix_meta()) set_file_mode(path, permission_bits(m));
    const int64_t seconds = member_seconds(m);
    const int failed = set_file_times(path, seconds, seconds);
    if (failed == 0) return 0;
    errno = failed;
    return -1;
}

FileMeta member_file_meta(const TARMEMBER* m) {
    FileMeta f;
    if (m->meta.has_owner && running_as_root()) {
        f.owner = true;
        f.uid = m->meta.uid;
        f.gid = m->meta.gid;
        user_id(m->meta.uname, &f.uid);
        group_id(m->meta.gname, &f.gid);
    }
    if (m->meta.has_mode && platform_has_posix_meta()) {
        f.mode = true;
        f.bits = permission_bits(m);
        f.new_file_bits = NEW_FILE_MODE & ~run_umask_bits();
    }
    f.seconds = member_seconds(m);
    return f;
}

int apply_file_meta(int fd, const FileMeta& f, bool made_afresh) {
    if (f.owner) set_descriptor_owner(fd, f.uid, f.gid);
    // After the owner: chown takes the set-id bits away (a file it gave
    // away keeps none that need setting again).
    if (f.mode && !(made_afresh && !f.owner && f.bits == f.new_file_bits)) set_descriptor_mode(fd, f.bits);
    return set_descriptor_times(fd, f.seconds, f.seconds);
}

void note_extracted(const char* stored_name, const char* path) {
    extracted_members.note(key_of(stored_name), path);
}

void finish_extracted_directories() {
    // Deepest first: setting a directory's time is undone by any later
    // change inside it, and a read-only mode would stop the changes.
    std::stable_sort(
        pending_directories.begin(), pending_directories.end(),
        [](const PendingDirectory& a, const PendingDirectory& b) { return a.path.size() > b.path.size(); });
    for (const PendingDirectory& d : pending_directories) {
        // A link that took the directory's place since is not gone through.
        if (is_symbolic_link(d.path.c_str())) continue;
        if (d.has_mode) {
            TARMEMBER probe;
            probe.meta.mode = d.mode;
            set_file_mode(d.path.c_str(), permission_bits(&probe));
        }
        set_file_times(d.path.c_str(), d.mtime, d.mtime);
    }
    pending_directories.clear();
}
