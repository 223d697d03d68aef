// The archive object's own behaviour: what plain TARFILE objects (measuring
// archives, move and copy destinations) do, and what the formats inherit.
#include "archive/tar_file.h"

#include <cctype>
#include <cstring>
#include <new>

#include "archive/read_buffer.h"
#include "compeng/compeng.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "osdep/file_io.h"

const ArchiveClass TARFILE::class_record = {"TARFILE", sizeof(TARFILE), CLASS_SCHEMA, nullptr, nullptr};

// Blocks come from eng_alloc, so they must go back through eng_free and not through delete[].
void ArchiveBlockFree::operator()(char* p) const { eng_free(p); }

ArchiveBlock make_archive_block(size_t size, const char* tag) {
    return ArchiveBlock(static_cast<char*>(eng_alloc(size ? size : 1, tag)));
}

int stream_fd(FILE* stream) { return fileno(stream); }

// True also when there is nothing to write or no stream to write it to.
bool write_held_trailer(TARFILE* a) {
    if (!a || a->held_trailer.empty() || !a->file) return true;
    const std::string text = std::move(a->held_trailer);
    // Emptied before the write, so a second call cannot write the trailer twice; a failed write is
    // therefore not repeated. A moved-from string has no guaranteed content, hence the explicit
    // clear.
    a->held_trailer.clear();
    return zfwrite(text.data(), 1, text.size(), a->file, "trailer") == static_cast<long>(text.size());
}

TARFILE::TARFILE() = default;
// A later object at the same address must not find this one's data.
TARFILE::~TARFILE() { tar_forget_buffer(this); }

const ArchiveClass* TARFILE::runtime_class() const { return &class_record; }

// The stream pointer is shared, not duplicated, so both objects then move the same file position.
// Held trailer, write lock, temporary write name and base_offset are not carried over.
void TARFILE::copy_to(TARFILE* dest) const {
    dest->mode = mode;
    dest->file = file;
    dest->state = state;
    dest->variant = variant;
    dest->disk_type = disk_type;
    dest->room = room;
    dest->volumes = volumes;
    dest->overhead = overhead;
    std::memcpy(dest->path, path, sizeof path);
    std::memcpy(dest->temp_path, temp_path, sizeof temp_path);
    std::memcpy(dest->tar_ext, tar_ext, sizeof tar_ext);
}

const char* TARFILE::work_name() const { return temp_path[0] ? temp_path : path; }

namespace {
bool same_ext_ignoring_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    // Equal only if both ended together: "tar" against "ta" stops at 'r' and NUL and fails.
    return *a == *b;
}
}  // namespace

int TARFILE::is_empty_new() {
    if (!tar_ext[0] || !file) return 0;
    int fd = stream_fd(file);
    int64_t here = qx_lseek(fd, 0, SEEK_CUR);
    int64_t end = qx_lseek(fd, 0, SEEK_END);
    if (here >= 0) qx_lseek(fd, here, SEEK_SET);
    // The position is already restored here. A stream that cannot seek gives -1, which counts as
    // not empty.
    if (end != 0) return 0;
    const char* dot = std::strrchr(path, '.');
    if (!dot || !same_ext_ignoring_case(dot + 1, tar_ext)) return 0;
    engine_state->go_on = 0;
    return 1;
}

// A plain object recognises no data, counts no header or trailer bytes and reports a header as
// read without touching the record, so a format has to override these operations to do real work.
int TARFILE::probe() { return 0; }
int TARFILE::read_header(TARMEMBER*) { return 1; }
int TARFILE::end_member(TARMEMBER*) { return 0; }
int TARFILE::resync() { return 0; }
int32_t TARFILE::constru_head(TARMEMBER*, int32_t, ArchiveBlock*) { return 0; }
int32_t TARFILE::constru_tail(TARMEMBER*, int32_t, ArchiveBlock*) { return 0; }
int TARFILE::write_end() { return 0; }
int TARFILE::member_class(int selector) { return selector; }

int TARFILE::encode(FILE* in, FILE* out, int32_t length, TARMEMBER*) {
    return compeng_encode_member(in, out, length, run_coder_settings());
}

int TARFILE::decode(FILE* in, FILE* out, int32_t stored_len, int32_t file_len, TARMEMBER*) {
    return compeng_decode_member(in, out, stored_len, file_len, run_coder_settings());
}

int TARFILE::spare() { return 0; }

void TARFILE::restart_reading() {}

void TARFILE::add_header_copy(const TARMEMBER& member) {
    HeaderCopy copy;
    copy.nm1 = member.nm1;
    copy.size = member.size;
    copy.size_of_file = member.size_of_file;
    copy.attr = member.attr;
    // The length is bounded by the buffer, in case the name fills it without a NUL. Name and
    // numbers must be added together, once each per call, because member_name finds the name by
    // the index of its entry in members.
    member_names.append(std::string_view(member.name, ::strnlen(member.name, sizeof member.name)));
    members.push_back(copy);
}
