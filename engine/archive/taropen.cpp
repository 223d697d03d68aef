// Opening an archive: for reading, each registered class probes the data at
// the archive's start; for creating, the class the caller names.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "archive/archive_ops.h"
#include "archive/archive_registry.h"
#include "archive/archive_start.h"
#include "archive/packed_archive.h"
#include "archive/read_buffer.h"
#include "archive/rirazo.h"
#include "archive/unix_tar.h"
#include "archive/volume_set.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "core/printable.h"
#include "osdep/file_attrs.h"
#include "osdep/file_identity.h"
#include "osdep/file_io.h"
#include "osdep/fs_ops.h"
#include "osdep/sibling_temp.h"
#include "osdep/temp_registry.h"

namespace fs = std::filesystem;

namespace {

void set_text(char* dst, const char* src) { std::snprintf(dst, PATH_BUF, "%s", src ? src : ""); }

TARFILE* open_for_reading(const char* path, int32_t flags) {
    char unpacked[PATH_BUF] = "";
    engine_state->error = ERR_NONE;
    // A directory opens as a stream on some systems and then reads as
    // nothing an archive class knows: say what it is instead.
    if (!f_stdio_ && stat_is_dir(path)) {
        engine_state->error = ERR_OPEN;
        note_system_reason(ERR_OPEN, EISDIR);
        return nullptr;
    }
    errno = 0;
    FILE* stream = open_archive_file(f_stdio_ ? nullptr : path, "rb", unpacked, sizeof unpacked);
    if (!stream) {
        note_system_reason(ERR_OPEN);
        if (engine_state->error == ERR_NONE) engine_state->error = ERR_OPEN;
        return nullptr;
    }
    for (const ArchiveClass* cls : archive_classes()) {
        std::unique_ptr<TARFILE> a(cls->factory ? cls->factory() : nullptr);
        if (!a) continue;
        set_text(a->path, path);
        set_text(a->temp_path, unpacked);
        a->file = stream;
        a->mode = flags;
        const int64_t start = archive_start_offset(a.get());
        a->base_offset = start;
        tar_lseek(a.get(), start, SEEK_SET);
        int accepted = a->is_empty_new();
        if (accepted) {
            flags |= MODE_EMPTY_ARCHIVE;
            a->mode = flags;
        } else {
            accepted = a->probe();
        }
        tar_lseek(a.get(), start, SEEK_SET);
        if (accepted) {
            a->state = 0;
            return a.release();
        }
        a->file = nullptr;  // the stream stays with the next class
        tar_reset_buffer();
    }
    engine_state->error = ERR_BAD_SIGNATURE;
    std::fclose(stream);
    tar_reset_buffer();
    if (unpacked[0]) remove_file(unpacked);
    return nullptr;
}

void discard_write_temp(TARFILE* a) {
    remove_file(a->write_temp);
    temp_unregister(a->write_temp);
    a->write_temp[0] = '\0';
}

// Where an archive created at path is written: path itself (target left
// empty) when nothing or a regular file or directory holds it, the file a
// symbolic link there leads to (in target) when that is one; else the errno
// that refuses it.
int creation_target(const char* path, std::string* target) {
    std::error_code ec;
    const fs::path p(path);
    const fs::file_status own = fs::symlink_status(p, ec);
    if (ec || !fs::exists(own)) return 0;
    fs::file_status led = own;
    if (fs::is_symlink(own)) {
        const fs::path resolved = fs::canonical(p, ec);
        if (ec) return ENOENT;
        led = fs::status(resolved, ec);
        if (ec) return ENOENT;
        *target = resolved.string();
    }
    if (fs::is_regular_file(led) || fs::is_directory(led)) return 0;
    target->clear();
    return ENOTSUP;
}

TARFILE* open_for_creating(const char* path, int32_t flags, int32_t new_kind) {
    std::unique_ptr<TARFILE> a;
    if (new_kind == VARIANT_UNIX_TAR)
        a.reset(new UNIXTARFILE());
    else
        a.reset(new RIRAZOFILE());
    set_text(a->path, path);
    // A name held by a symbolic link is written through: the new archive
    // takes the place of the file the link leads to, and the link stays.
    std::string through;
    const int not_here = f_stdio_ ? 0 : creation_target(path, &through);
    if (!not_here && !through.empty()) {
        if (through.size() >= sizeof a->path) {
            errno = ENAMETOOLONG;
            note_system_reason(ERR_OPEN);
            engine_state->error = ERR_OPEN;
            return nullptr;
        }
        set_text(a->path, through.c_str());
        path = a->path;
    }
    if (f_stdio_) {
        a->file = stdout;
        a->holds_trailer = true;
    } else if (not_here) {
        // No file at all (a device, a pipe, a link that leads nowhere): a
        // rename would put a file in the place of the node itself.
        if (not_here == ENOENT)
            eng_printf("qxeng: %s is a symbolic link that leads nowhere; no archive is written there.\n",
                       printable_name(path).c_str());
        else
            eng_printf(
                "qxeng: %s is not a regular file; an archive goes to a device or a pipe as \"-\" "
                "(the standard output).\n",
                printable_name(path).c_str());
        errno = not_here;
    } else if (path_exists(path) && (stat_is_dir(path) || (get_file_attributes(path) & FA_RDONLY))) {
        // What opening it for writing would have refused: the new file must
        // not take the place of a directory or of a file nobody may change.
        errno = stat_is_dir(path) ? EISDIR : EACCES;
    } else if (!(flags & MODE_NO_ASK) && !a->write_lock.acquire(path)) {
        // Another run writes it and the turn could not be waited for.
        errno = EBUSY;
    } else {
        int fd = -1;
        {
            InterruptsHeld held;  // made and registered as one step
            fd = create_sibling_temp(path, a->write_temp, sizeof a->write_temp);
            if (fd >= 0) temp_register(a->write_temp);
        }
        if (fd >= 0) {
            keep_permissions(path, a->write_temp);
            a->file = qx_fdopen(fd, "wb+");
            if (!a->file) {
                qx_close(fd);
                discard_write_temp(a.get());
            }
        }
    }
    if (!a->file) {
        note_system_reason(ERR_OPEN);
        engine_state->error = ERR_OPEN;
        return nullptr;
    }
    a->mode = flags;
    a->state = 0;
    return a.release();
}

}  // namespace

TARFILE* taropen(const char* path, int32_t flags, int32_t new_kind) {
    switch (flags & OPEN_KIND_MASK) {
        case OPEN_READ: f_stdio_ = path && std::strcmp(path, "-") == 0; return open_for_reading(path, flags);
        case OPEN_CREATE:
            f_stdio_ = path && std::strcmp(path, "-") == 0;
            return open_for_creating(path, flags, new_kind);
        case OPEN_NO_STREAM: {
            TARFILE* a = new RIRAZOFILE();
            set_text(a->path, path);
            a->mode = flags;
            a->state = 0;
            return a;
        }
        default: return nullptr;
    }
}

namespace {

// A created archive takes its name only when every write went through and
// it holds something: one that selected nothing leaves any file of that
// name alone. The update's own temporary archive (created without asking)
// may rightly be empty, when every member was removed.
void finish_created_archive(TARFILE* a, bool written) {
    const bool wanted = !a->abandoned && written && (!a->members.empty() || (a->mode & MODE_NO_ASK));
    if (wanted && a->held_for_set) {
        hold_volume(a);
        return;
    }
    if (wanted) {
        const int err = replace_file(a->write_temp, a->path);
        if (err == 0) {
            temp_unregister(a->write_temp);
            a->write_temp[0] = '\0';
            return;
        }
        errno = err;
        engine_state->error = ERR_ERRNO;
        report_error(a->path);
    } else if (!a->abandoned && !written) {
        engine_state->error = ERR_WRITE;
        report_error(a->path);
    }
    discard_write_temp(a);
}

}  // namespace

int tar_close(TARFILE* a) {
    if (!a) return 0;
    bool written = write_held_trailer(a);
    if (a->file) {
        if (a->file != stdin && a->file != stdout)
            written = std::fclose(a->file) == 0;
        else
            written = std::fflush(a->file) == 0;
        a->file = nullptr;
        tar_reset_buffer();
    }
    if (a->write_temp[0]) finish_created_archive(a, written);
    if (a->temp_path[0]) remove_file(a->temp_path);
    if (gtar_tp == a) gtar_tp = nullptr;
    delete a;
    return 0;
}
