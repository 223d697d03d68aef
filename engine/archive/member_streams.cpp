// The plain member's stream operations: its own file is the disk file.
#include "archive/copy_loop.h"
#include "archive/read_buffer.h"
#include "archive/tar_file.h"
#include "archive/tar_member.h"
#include "osdep/file_io.h"

namespace {

long archive_reader(void* dest, size_t size, size_t count, void* source, const char* tag) {
    return tar_read(dest, size, count, static_cast<TARFILE*>(source), tag);
}

uint64_t byte_count(int32_t length) { return length > 0 ? static_cast<uint64_t>(length) : 0; }

}  // namespace

TARMEMBER::~TARMEMBER() {
    // A pass that ends by a fault may leave a member's file open.
    if (file) std::fclose(file);
}

int TARMEMBER::open_source() {
    file = qx_fopen(name, "rb");
    return file ? 1 : 0;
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
    return tar_copy(from, file, byte_count(length), path, archive_reader);
}

int TARMEMBER::close() {
    if (!file) return 0;
    int result = std::fclose(file);
    file = nullptr;
    return result;
}
