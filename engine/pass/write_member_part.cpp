// One member part written into a real archive: header, stored bytes,
// trailer. Every byte goes through the copy loop, so a write that falls
// short asks whether to try again wherever it happens.
#include <cstring>

#include "archive/check_values.h"
#include "archive/tar_file.h"
#include "archive/tar_member.h"
#include "core/printable.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "osdep/file_io.h"
#include "archive/copy_loop.h"
#include "pass/extract_member.h"
#include "stream/copy_member.h"
#include "pass/write_member.h"

namespace {

struct MemorySource {
    const char* data;
    size_t left;
};

long memory_read(void* dest, size_t, size_t count, void* source, const char*) {
    auto* m = static_cast<MemorySource*>(source);
    size_t n = count < m->left ? count : m->left;
    std::memcpy(dest, m->data, n);
    m->data += n;
    m->left -= n;
    return static_cast<long>(n);
}

long zero_read(void* dest, size_t, size_t count, void*, const char*) {
    std::memset(dest, 0, count);
    return static_cast<long>(count);
}

// Writes a block the archive layer built. false when it could not be written.
bool write_archive_block(FILE* out, const ArchiveBlock& block, int32_t length) {
    if (length <= 0 || !block) return true;
    MemorySource source{block.get(), static_cast<size_t>(length)};
    tar_copy(&source, out, static_cast<uint64_t>(length), "archive header", memory_read);
    return engine_state->error == ERR_NONE;
}

int64_t position(FILE* f) { return qx_lseek(stream_fd(f), 0, SEEK_CUR); }

// The file held fewer bytes than its size said while it was stored. Where
// the archive can be cut back and the member is written whole, the header
// goes again with the size that was read, and the data after it: the member
// is what the file held. False where that cannot be done (a stream, a part
// of a member split over volumes, a second shortfall): the member is then
// filled up and fails by name.
int write_part(TARFILE* archive, TARMEMBER* member, int32_t offset, int32_t remaining, int32_t length,
               bool may_reread);

bool reread_shorter(TARFILE* archive, TARMEMBER* member, int32_t offset, int32_t length, int64_t data_start) {
    if (archive->holds_trailer || offset != 0 || length != member->size_of_file ||
        member->hdr_pos < 0 || !member->file)
        return false;
    // A member copied from another archive reads that archive's stream:
    // there is no file of its own to read again.
    if (dynamic_cast<COPYTARMEMBER*>(member)) return false;
    std::fflush(archive->file);
    const int64_t got = position(archive->file) - data_start;
    const int fd = stream_fd(archive->file);
    if (got < 0 || qx_ftruncate(fd, member->hdr_pos) != 0 || qx_lseek(fd, member->hdr_pos, SEEK_SET) < 0 ||
        qx_fseek(member->file, 0, SEEK_SET) != 0)
        return false;
    member->size = member->size_of_file = static_cast<int32_t>(got);
    // The whole file's check value is of what it holds now.
    member->meta.has_file_crc = stream_crc32(member->file, got, &member->meta.file_crc);
    engine_state->error = ERR_NONE;
    return true;
}

}  // namespace

int write_member_part(TARFILE* archive, TARMEMBER* member, int32_t offset, int32_t remaining,
                      int32_t length) {
    return write_part(archive, member, offset, remaining, length, true);
}

namespace {

int write_part(TARFILE* archive, TARMEMBER* member, int32_t offset, int32_t remaining, int32_t length,
               bool may_reread) {
    // With the archive on the standard output the console puts these lines
    // on the standard error.
    if (engine_state->verbose && may_reread) {
        eng_list(" a %s ", printable_name(member->name).c_str());
        print_range(offset, remaining, length);
    }
    engine_state->error = ERR_NONE;
    FILE* out = archive->file;
    if (!out) {
        engine_state->error = ERR_WRITE;
        return 0;
    }
    // Without its data a header would only break the archive.
    if (!member->file && length != 0) {
        engine_state->error = ERR_OPEN;
        return 0;
    }
    if (!write_held_trailer(archive)) {
        engine_state->error = ERR_WRITE;
        return 0;
    }
    member->hdr_pos = position(out);
    // The check value of the part goes into its header, before its bytes.
    member->meta.has_part_crc = member->part_check(length, &member->meta.part_crc);

    ArchiveBlock head;
    int32_t head_len = archive->constru_head(member, length, &head);
    if (engine_state->error != ERR_NONE) return 0;  // the format refused the member
    if (!write_archive_block(out, head, head_len)) return 0;
    head.reset();

    const int64_t data_start = position(out);
    member->store(out, length, member->name);
    if (engine_state->error == ERR_UNEXPECTED_EOF && may_reread &&
        reread_shorter(archive, member, offset, length, data_start))
        return write_part(archive, member, offset, member->size, member->size, false);
    if (engine_state->error == ERR_UNEXPECTED_EOF) {
        // The file became shorter while it was added. The header promised
        // length bytes: fill them up with zeros so the members after this
        // one can still be read, and let the error name this member.
        int64_t missing = data_start + length - position(out);
        if (missing > 0) tar_copy(nullptr, out, static_cast<uint64_t>(missing), member->name, zero_read);
        if (engine_state->error != ERR_NONE) return 0;
        engine_state->error = ERR_UNEXPECTED_EOF;
    } else if (engine_state->error != ERR_NONE) {
        return 0;
    }
    const int32_t data_error = engine_state->error;

    ArchiveBlock tail;
    int32_t tail_len = archive->constru_tail(member, length, &tail);
    engine_state->error = ERR_NONE;
    if (archive->holds_trailer && tail && tail_len > 0)
        archive->held_trailer.assign(tail.get(), static_cast<size_t>(tail_len));
    else if (!write_archive_block(out, tail, tail_len))
        return 0;

    archive->add_header_copy(*member);
    archive->state = STATE_WRITTEN;
    engine_state->error = data_error;
    return 0;
}

}  // namespace
