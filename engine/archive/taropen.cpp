// Opening an archive: for reading, each registered class probes the data at
// the archive's start; for creating, the class the caller names.
#include <cerrno>
#include <cstring>
#include <memory>

#include "archive/archive_ops.h"
#include "archive/archive_registry.h"
#include "archive/archive_start.h"
#include "archive/packed_archive.h"
#include "archive/read_buffer.h"
#include "archive/rirazo.h"
#include "archive/unix_tar.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "osdep/file_attrs.h"
#include "osdep/file_io.h"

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
    if (unpacked[0]) std::remove(unpacked);
    return nullptr;
}

TARFILE* open_for_creating(const char* path, int32_t flags, int32_t new_kind) {
    std::unique_ptr<TARFILE> a;
    if (new_kind == VARIANT_UNIX_TAR)
        a.reset(new UNIXTARFILE());
    else
        a.reset(new RIRAZOFILE());
    set_text(a->path, path);
    a->file = f_stdio_ ? stdout : qx_fopen(path, "wb+");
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
        case OPEN_READ:
            f_stdio_ = path && std::strcmp(path, "-") == 0;
            return open_for_reading(path, flags);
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
        default:
            return nullptr;
    }
}

int tar_close(TARFILE* a) {
    if (!a) return 0;
    if (a->file) {
        if (a->file != stdin && a->file != stdout)
            std::fclose(a->file);
        else
            std::fflush(a->file);
        a->file = nullptr;
        tar_reset_buffer();
    }
    if (a->temp_path[0]) std::remove(a->temp_path);
    if (gtar_tp == a) gtar_tp = nullptr;
    delete a;
    return 0;
}
