// The copying member: data read straight from another archive's stream.
#include "stream/copy_member.h"

#include "archive/read_buffer.h"
#include "archive/tar_file.h"
#include "stream/temp_names.h"
#include "core/engine_state.h"
#include "osdep/file_io.h"
#include "archive/copy_loop.h"

COPYTARMEMBER::~COPYTARMEMBER() {
    // The source stream is the archive's: the base must not close it.
    if (source_open) file = nullptr;
}

namespace {

long archive_reader(void* dest, size_t size, size_t count, void* source, const char* tag) {
    return tar_read(dest, size, count, static_cast<TARFILE*>(source), tag);
}

}  // namespace

int COPYTARMEMBER::open_source() {
    source_open = 1;
    file = archive ? archive->file : nullptr;
    if (!file) return 0;
    // data_pos is the archive's logical position after the header; the
    // archive's reads may hold the stream itself further on.
    tar_lseek(archive, data_pos, SEEK_SET);
    return 1;
}

int COPYTARMEMBER::store(FILE* out, int32_t length, const char* tag) {
    if (!source_open || !archive) return TARMEMBER::store(out, length, tag);
    return tar_copy(archive, out, length > 0 ? static_cast<uint64_t>(length) : 0, tag,
                    archive_reader);
}

int COPYTARMEMBER::open_target(const char* mode) {
    source_open = 0;
    file = temp_open_for_part(copy_temp_path, mode, start_from);
    return file ? 1 : 0;
}

int COPYTARMEMBER::close() {
    if (source_open || !file) {
        file = nullptr;
        return 0;
    }
    int result = std::fclose(file);
    file = nullptr;
    temp_discard(copy_temp_path);
    return result;
}
