// The plain member's stream operations: its own file is the disk file.
#include <cerrno>

#include "archive/check_values.h"
#include "archive/copy_loop.h"
#include "archive/member_checks.h"
#include "archive/read_buffer.h"
#include "archive/tar_file.h"
#include "archive/tar_member.h"
#include "core/engine_state.h"
#include "osdep/file_io.h"

namespace {

uint64_t byte_count(int32_t length) { return length > 0 ? static_cast<uint64_t>(length) : 0; }

// After the check value's read of a member's file: one that could not be
// read is not opened (the caller names it with the system's reason), lest
// it be stored as the shorter file it seems to be.
int refuse_unreadable(TARMEMBER* m) {
    const int err = stream_crc32_read_error();
    if (err == 0) return 1;
    std::fclose(m->file);
    m->file = nullptr;
    errno = err;
    return 0;
}

}  // namespace

TARMEMBER::~TARMEMBER() {
    // A pass that ends by a fault may leave a member's file open.
    if (file) std::fclose(file);
}

int TARMEMBER::open_source() {
    // Directories and links are stored without data: nothing to open.
    if (!member_has_data(nm1)) return 1;
    file = qx_fopen(name, "rb");
    if (!file) return 0;
    meta.has_file_crc = stream_crc32(file, size, &meta.file_crc);
    return refuse_unreadable(this);
}

int TARMEMBER::open_target(const char* mode) {
    file = qx_fopen(name, mode);
    return file ? 1 : 0;
}

int TARMEMBER::store(FILE* out, int32_t length, const char* tag) {
    if (!file) return 0;
    return tar_copy(file, out, byte_count(length), tag, stream_read);
}

int TARMEMBER::extract(TARFILE* from, int32_t length, const char* path) {
    if (!file) return 0;
    // The copy writes to the descriptor, so the descriptor is positioned,
    // not the stream.
    qx_lseek(stream_fd(file), start_from, SEEK_SET);
    CheckedReader source{from, 0};
    tar_copy(&source, file, byte_count(length), path, checked_archive_reader);
    meta.data_damaged = meta.has_part_crc && engine_state->error == 0 && source.crc != meta.part_crc;
    running_crc_ = source.crc;
    extracted_ = true;
    return 0;
}

int TARMEMBER::close() {
    if (!file) return 0;
    // The check comes before the file is closed, so that a member whose
    // bytes do not match never counts as complete.
    const bool extracted = extracted_;
    extracted_ = false;
    if (extracted && !plain_target_checks_out(*this, file, running_crc_)) {
        std::fclose(file);
        file = nullptr;
        return EOF;
    }
    int result = std::fclose(file);
    file = nullptr;
    return result;
}

bool TARMEMBER::part_check(int32_t length, uint32_t* crc) {
    if (length <= 0 || !file) {
        *crc = 0;
        return length <= 0;
    }
    return stream_crc32(file, length, crc);
}
