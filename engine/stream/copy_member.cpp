// The copying member: data read straight from another archive's stream.
#include "stream/copy_member.h"

#include "archive/check_values.h"
#include "archive/copy_loop.h"
#include "archive/read_buffer.h"
#include "archive/tar_file.h"
#include "core/engine_state.h"
#include "osdep/file_io.h"
#include "stream/temp_names.h"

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
    return tar_copy(archive, out, length > 0 ? static_cast<uint64_t>(length) : 0, tag, archive_reader);
}

bool COPYTARMEMBER::part_check(int32_t length, uint32_t* crc) {
    if (!source_open || !archive) return TARMEMBER::part_check(length, crc);
    // Read through the archive's own reads, then back to where they were.
    const int64_t start = tar_tell(archive);
    char buf[4096];
    uint32_t c = 0;
    int32_t left = length;
    while (left > 0) {
        const long want = left < static_cast<int32_t>(sizeof buf) ? left : static_cast<long>(sizeof buf);
        const long n = tar_read(buf, 1, static_cast<size_t>(want), archive, "check");
        if (n <= 0) break;
        c = crc32_update(c, buf, static_cast<size_t>(n));
        left -= static_cast<int32_t>(n);
    }
    tar_lseek(archive, start, SEEK_SET);
    *crc = c;
    return left <= 0;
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
