#include "pass/target_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unordered_set>
#include <vector>

#include "archive/tar_file.h"
#include "core/engine_state.h"
#include "core/output.h"
#include "osdep/file_attrs.h"
#include "osdep/file_identity.h"
#include "osdep/file_io.h"
#include "osdep/fs_ops.h"
#include "osdep/named_new_file.h"
#include "osdep/paths.h"
#include "osdep/sibling_temp.h"
#include "osdep/temp_registry.h"
#include "osdep/unnamed_file.h"
#include "pass/extract_observer.h"
#include "pass/target_dirs.h"

namespace {

TargetWrite held_split;

bool made_by_this_run(const FileIdentity& id) {
    for (const FileIdentity& made : links_made)
        if (same_file(made, id)) return true;
    return false;
}

// Length of the directory part of path (up to and with its last separator).
size_t directory_length(const char* path) {
    size_t n = std::strlen(path);
    while (n > 0 && !is_path_separator(path[n - 1])) --n;
    return n;
}

// Directories found to lie on no link this run made since it last made one:
// a directory can come to lie on such a link only when the run makes one,
// which forgets them all. An archive goes into a directory and back out of
// it many times, so all of them are kept, up to a bound; the last one found
// is looked at first, as the members of one directory come one after another.
constexpr size_t CLEAN_DIRECTORIES_MOST = 4096;
std::unordered_set<std::string> clean_directories;
std::string last_clean_directory;

}  // namespace

bool through_link_made(const char* path) {
    if (links_made.empty()) return false;
    const size_t dir_len = directory_length(path);
    if (dir_len == 0) return false;  // no directory on the way
    if (!last_clean_directory.empty() && last_clean_directory.size() == dir_len &&
        std::memcmp(last_clean_directory.data(), path, dir_len) == 0)
        return false;
    std::string directory(path, dir_len);
    if (clean_directories.count(directory) != 0) {
        last_clean_directory = std::move(directory);
        return false;
    }
    // The way up to the nearest directory already found clean needs no look.
    size_t start = dir_len - 1;
    while (start > 0 &&
           !(is_path_separator(path[start - 1]) && clean_directories.count(directory.substr(0, start))))
        --start;
    std::string prefix(path, start);
    for (size_t i = start; i < dir_len; ++i) {
        if (is_path_separator(path[i]) && !prefix.empty()) {
            FileIdentity id;
            if (is_symbolic_link(prefix.c_str()) && link_identity(prefix.c_str(), &id) == 0 &&
                made_by_this_run(id))
                return true;
        }
        prefix += path[i];
    }
    if (clean_directories.size() >= CLEAN_DIRECTORIES_MOST) clean_directories.clear();
    clean_directories.insert(directory);
    last_clean_directory = std::move(directory);
    return false;
}

namespace {

bool is_archive_being_read(const char* path, const TARFILE* archive) {
    if (!archive || !archive->file) return false;
    FileIdentity target, read;
    if (path_identity(path, &target) != 0) return false;
    if (fd_identity(stream_fd(archive->file), &read) != 0) return false;
    return same_file(target, read);
}

// Appends to the new file what the old one holds past the new file's end.
// 0 or an errno.
int append_old_tail(const char* old_path, const char* new_path) {
    const int from = qx_open(old_path, O_RDONLY);
    if (from < 0) return errno;
    const int to = qx_open(new_path, O_WRONLY | O_APPEND);
    if (to < 0) {
        const int err = errno;
        qx_close(from);
        return err;
    }
    int err = 0;
    const int64_t start = qx_fd_size(to);
    if (start < 0 || qx_lseek(from, start, SEEK_SET) != start) err = start < 0 ? EIO : errno;
    std::vector<char> buf(1 << 16);
    while (err == 0) {
        const long n = qx_read(from, buf.data(), buf.size());
        if (n < 0) err = errno;
        if (n <= 0) break;
        for (long done = 0; done < n && err == 0;) {
            const long m = qx_write(to, buf.data() + done, static_cast<size_t>(n - done));
            if (m <= 0)
                err = m < 0 ? errno : ENOSPC;
            else
                done += m;
        }
    }
    qx_close(from);
    if (qx_close(to) != 0 && err == 0) err = errno;
    return err;
}

// A new target made under its own name, which must be free, and noted for
// removal should the run be interrupted before it is complete; -1 when it
// cannot be made so (the caller makes another kind of file).
int make_named_new_file(const char* path) {
    InterruptsHeld held;  // made and registered as one step
    const int fd = create_named_new_file(path, NEW_FILE_MODE);
    if (fd < 0 || temp_register(path)) return fd;
    // Every slot is taken: a file that an interrupt could leave half
    // written is not made.
    qx_close(fd);
    remove_file(path);
    return -1;
}

}  // namespace

bool target_refused(const char* path, const TARFILE* archive, bool existed) {
    if (existed && is_archive_being_read(path, archive)) {
        // A copy reads its source through the same archive object.
        if ((archive->mode & OPEN_KIND_MASK) == OPEN_NO_STREAM)
            eng_printf("qxeng: %s is the file being copied; not copied.\n", path);
        else
            eng_printf("qxeng: %s is the archive being read; not extracted.\n", path);
        return true;
    }
    if (through_link_made(path)) {
        eng_printf("qxeng: %s lies beyond a symbolic link made by this archive; not extracted.\n", path);
        return true;
    }
    return false;
}

bool begin_target_write(TargetWrite* w, const char* path, bool in_place, bool keep_tail, char* write_name,
                        bool existed, int* fd_out) {
    std::snprintf(w->final_path, sizeof w->final_path, "%s", path);
    w->temp_path[0] = '\0';
    w->keep_tail = keep_tail && !in_place;
    w->target_was_new = !existed;
    w->new_fd = -1;
    w->new_named = false;
    if (fd_out) *fd_out = -1;
    if (in_place) {
        std::snprintf(write_name, PATH_BUF, "%s", path);
        return true;
    }
    if (fd_out && !existed) {
        int fd = make_named_new_file(path);
        const bool named = fd >= 0;
        if (!named) fd = create_unnamed_file(path, NEW_FILE_MODE);
        if (fd >= 0) {
            w->new_fd = fd;
            w->new_named = named;
            *fd_out = fd;
            std::snprintf(write_name, PATH_BUF, "%s", path);
            return true;
        }
    }
    char name[PATH_BUF];
    int fd = -1;
    int err = 0;
    {
        InterruptsHeld held;  // made and registered as one step
        fd = create_sibling_temp(path, name, sizeof name, NEW_FILE_MODE);
        err = errno;
        if (fd >= 0) temp_register(name);
    }
    if (fd >= 0) {
        if (fd_out)
            *fd_out = fd;
        else
            qx_close(fd);
        std::memcpy(w->temp_path, name, sizeof name);
        std::memcpy(write_name, name, sizeof name);
        // A file that is replaced keeps its permissions.
        if (existed) keep_permissions(path, name);
        return true;
    }
    // The caller reports the target as not opened, with this reason.
    errno = err;
    return false;
}

int commit_target_write(TargetWrite* w) {
    if (w->new_fd >= 0) {
        // The name was free when the member was begun; should someone have
        // taken it since, theirs stays.
        int err = w->new_named ? 0 : name_unnamed_file(w->new_fd, w->final_path);
        const int closed = qx_close(w->new_fd);
        w->new_fd = -1;
        if (err == 0 && closed != 0) {
            // A file system that reports a failed write only now.
            err = errno ? errno : EIO;
            remove_file(w->final_path);
        }
        if (w->new_named) temp_unregister(w->final_path);
        w->new_named = false;
        if (err != 0)
            eng_printf("qxeng: %s: %s; the file is left as it was.\n", w->final_path, std::strerror(err));
        return err;
    }
    if (!w->temp_path[0]) return 0;
    int err = w->keep_tail ? append_old_tail(w->final_path, w->temp_path) : 0;
    // A new file takes only a free name: should someone have taken it
    // since, theirs stays.
    if (err == 0)
        err = w->target_was_new ? place_new_file(w->temp_path, w->final_path)
                                : replace_file(w->temp_path, w->final_path);
    if (err != 0) {
        eng_printf("qxeng: %s: %s; the file is left as it was.\n", w->final_path, std::strerror(err));
        abandon_target_write(w);
        return err;
    }
    temp_unregister(w->temp_path);
    w->temp_path[0] = '\0';
    return 0;
}

void abandon_target_write(TargetWrite* w) {
    if (w->new_fd >= 0) {
        qx_close(w->new_fd);  // an unnamed file is gone with it
        w->new_fd = -1;
        if (w->new_named) {
            remove_file(w->final_path);
            temp_unregister(w->final_path);
            w->new_named = false;
        }
    }
    if (!w->temp_path[0]) return;
    remove_file(w->temp_path);
    temp_unregister(w->temp_path);
    w->temp_path[0] = '\0';
}

void hold_split_write(TargetWrite* w) {
    drop_split_write();
    held_split = *w;
    w->temp_path[0] = '\0';
}

bool resume_split_write(TargetWrite* w, const char* path, char* write_name) {
    if (!held_split.temp_path[0] || std::strcmp(held_split.final_path, path) != 0) return false;
    *w = held_split;
    held_split = TargetWrite{};
    std::memcpy(write_name, w->temp_path, PATH_BUF);
    return true;
}

void drop_split_write() {
    if (held_split.temp_path[0] && held_split.target_was_new) {
        // Left for a later run to finish, it is still a file this run made.
        if (commit_target_write(&held_split) == 0) tell_file_placed(held_split.final_path, true);
    } else {
        abandon_target_write(&held_split);
    }
    held_split = TargetWrite{};
}

bool is_link_made(const char* path) {
    FileIdentity id;
    return !links_made.empty() && is_symbolic_link(path) && link_identity(path, &id) == 0 &&
           made_by_this_run(id);
}

void note_link_made(const char* path) {
    clean_directories.clear();
    last_clean_directory.clear();
    // The link may stand where a directory was found: its way is looked at again.
    forget_target_dirs();
    FileIdentity id;
    if (link_identity(path, &id) == 0) links_made.push_back(id);
}
