// Putting the updated archive in the original's place. The new contents are
// written into a file of their own beside the original, which a rename then
// puts in its place: until that moment the original is whole, so a write
// that falls short (a full disk) costs nothing.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "archive/archive_ops.h"
#include "archive/copy_loop.h"
#include "archive/tar_file.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "osdep/file_identity.h"
#include "osdep/file_io.h"
#include "osdep/fs_ops.h"
#include "osdep/process_id.h"
#include "osdep/temp_registry.h"
#include "pass/update_context.h"
#include "stream/file_removal.h"

namespace {

namespace fs = std::filesystem;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

constexpr unsigned NAME_TRIES = 1000;
constexpr const char* COPY_TAG = "copytar2tar";

// Creates, exclusively, a new file in the directory of target; its name
// goes to *name.
FilePtr create_beside(const fs::path& target, std::string* name) {
    const fs::path dir = target.parent_path();
    const unsigned long seed = current_process_id();
    for (unsigned i = 0; i < NAME_TRIES; ++i) {
        char leaf[16];
        std::snprintf(leaf, sizeof leaf, "trq%05lx", (seed * 7919ul + i) & 0xFFFFFul);
        const std::string candidate = (dir / leaf).string();
        const int fd = qx_open_exclusive(candidate.c_str());
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        FILE* f = qx_fdopen(fd, "wb");
        if (!f) {
            qx_close(fd);
            remove_file(candidate.c_str());
            return nullptr;
        }
        *name = candidate;
        temp_register(candidate.c_str());
        return FilePtr(f);
    }
    return nullptr;
}

int failed(int32_t code, const char* name) {
    engine_state->error = code;
    report_error(name);
    return code;
}

// Writes the leading bytes of the original (prefix of them) and then the
// temporary archive into out. The outcome is in the engine error code.
void write_contents(FILE* out, FILE* original, int64_t prefix, FILE* temp) {
    engine_state->error = ERR_NONE;
    if (prefix > 0) tar_copy(original, out, static_cast<uint64_t>(prefix), COPY_TAG, stream_read);
    if (engine_state->error != ERR_NONE) return;
    const int64_t size = qx_fd_size(stream_fd(temp));
    if (size < 0) {
        engine_state->error = ERR_OPEN;
        return;
    }
    tar_copy(temp, out, static_cast<uint64_t>(size), COPY_TAG, stream_read);
}

// The temporary archive was written beside the original: with nothing to
// keep before the archive it takes the original's place as it is, so the
// archive is written once.
int rename_into_place(UPDATECONTEXT& c, const fs::path& target) {
    std::error_code ec;
    const fs::perms perms = fs::status(target, ec).permissions();
    if (!ec) fs::permissions(c.temp_path, perms, ec);
    if (replace_file(c.temp_path, target.string().c_str()) != 0) return failed(ERR_WRITE, c.path);
    temp_unregister(c.temp_path);
    c.temp_path[0] = '\0';
    return 0;
}

int replace_original(UPDATECONTEXT& c, int64_t prefix) {
    std::error_code ec;
    // A link is followed: the file it names is the archive.
    fs::path target = fs::canonical(c.path, ec);
    if (ec) target = c.path;

    // The rename would replace an archive we may not write to; writing it
    // in place is what the update stands for, so that permission decides.
    if (!FilePtr(qx_fopen(target.string().c_str(), "rb+"))) return failed(ERR_OPEN, c.path);
    FilePtr temp(qx_fopen(c.temp_path, "rb"));
    if (!temp) return failed(ERR_OPEN, c.temp_path);
    if (prefix <= 0) {
        temp.reset();
        return rename_into_place(c, target);
    }
    FilePtr original;
    if (prefix > 0) {
        original.reset(qx_fopen(target.string().c_str(), "rb"));
        if (!original) return failed(ERR_OPEN, c.path);
    }
    std::string fresh;
    FilePtr out = create_beside(target, &fresh);
    if (!out) return failed(ERR_OPEN, c.path);

    write_contents(out.get(), original.get(), prefix, temp.get());
    if (engine_state->error == ERR_NONE && std::fflush(out.get()) != 0) engine_state->error = ERR_WRITE;
    if (std::fclose(out.release()) != 0 && engine_state->error == ERR_NONE) engine_state->error = ERR_WRITE;
    if (engine_state->error == ERR_NONE) {
        // The new file was made for us alone; it takes the original's access.
        const fs::perms perms = fs::status(target, ec).permissions();
        if (!ec) fs::permissions(fresh, perms, ec);
        if (replace_file(fresh.c_str(), target.string().c_str()) != 0) engine_state->error = ERR_WRITE;
    }
    if (engine_state->error != ERR_NONE) {
        remove_file(fresh.c_str());
        return failed(engine_state->error, c.path);
    }
    return 0;
}

}  // namespace

int copytar2tar() {
    UPDATECONTEXT& c = update_context;
    int64_t prefix = 0;
    if (c.archive) {
        // What comes before the archive (a program it is appended to) stays.
        prefix = c.archive->base_offset;
        tar_close(c.archive);
        c.archive = nullptr;
    }
    const int result = replace_original(c, prefix);
    if (c.temp_path[0]) remove_path(c.temp_path);
    c.temp_path[0] = '\0';
    return result;
}
