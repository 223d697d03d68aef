// The member steps that every format shares: next header, skipping,
// finishing and recovering after an error.
#include "archive/archive_ops.h"
#include "archive/read_buffer.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "osdep/file_io.h"

namespace {
int32_t open_kind(const TARFILE* a) { return a->mode & OPEN_KIND_MASK; }
bool has_data(int32_t nm1) {
    const int32_t kind = nm1 & NM1_KIND_MASK;
    return kind != NM1_NO_DATA && kind != NM1_HARD_LINK && kind != NM1_SYMLINK;
}
}  // namespace

int tar_next_header(TARFILE* a, TARMEMBER* m) {
    if (open_kind(a) == OPEN_CREATE || open_kind(a) == OPEN_NO_STREAM) return 1;
    const bool plain = (a->mode & MODE_PLAIN_STREAM) != 0;
    if ((a->mode & MODE_EMPTY_ARCHIVE) || (plain && std::feof(a->file))) {
        engine_state->error = ERR_EOF;
        return 0;
    }
    if (!a->read_header(m)) return 0;
    // The logical position: the stream's own position runs ahead of it by
    // whatever the read buffer holds.
    m->data_pos = tar_tell(a);
    return 1;
}

int tar_header_at(TARFILE* a, int64_t pos, TARMEMBER* m) {
    tar_lseek(a, pos, SEEK_SET);
    a->restart_reading();
    return tar_next_header(a, m);
}

int tar_skip_member(TARFILE* a, TARMEMBER* m) {
    if (open_kind(a) == OPEN_NO_STREAM) return 0;
    if (has_data(m->nm1)) tar_lseek(a, m->size, SEEK_CUR);
    tar_end_member(a, m);
    return 0;
}

int tar_end_member(TARFILE* a, TARMEMBER* m) {
    if (open_kind(a) != OPEN_NO_STREAM) a->end_member(m);
    return 0;
}

int tar_recover(TARFILE* a) {
    const int64_t pos = tar_tell(a);
    tar_reset_buffer();
    if (a->mode & MODE_PLAIN_STREAM)
        qx_fseek(a->file, pos, SEEK_SET);
    else
        qx_lseek(stream_fd(a->file), pos, SEEK_SET);
    return a->resync();
}
