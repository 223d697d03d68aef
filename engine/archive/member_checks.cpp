/*
 * Keeps a CRC-32 of a part's bytes as they are read and judges the extracted target before it is
 * closed. A plain target is tested in order: the part's stored data, then at the last part the
 * total length, then the whole file's check value. A failed test prints the member's name and sets
 * ERR_BAD_TAR, and the false result makes TARMEMBER::close return EOF.
 */
#include "archive/member_checks.h"

#include "archive/check_values.h"
#include "archive/read_buffer.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "core/printable.h"
#include "osdep/file_io.h"

bool member_has_data(int32_t nm1) {
    const int32_t kind = nm1 & NM1_KIND_MASK;
    return kind != NM1_NO_DATA && kind != NM1_HARD_LINK && kind != NM1_SYMLINK;
}

long checked_archive_reader(void* dest, size_t size, size_t count, void* source, const char* tag) {
    auto* r = static_cast<CheckedReader*>(source);
    const long n = tar_read(dest, size, count, r->archive, tag);
    // Only the n bytes delivered are counted; an end or a failed read leaves the value as it was.
    if (n > 0) r->crc = crc32_update(r->crc, dest, static_cast<size_t>(n));
    return n;
}

void report_check_mismatch(const TARMEMBER& m, const char* which) {
    // While extracting, the record's name is the file being written beside
    // the target: the report names the member's own target.
    report_check_mismatch(m.meta.shown_name.empty() ? m.name : m.meta.shown_name.c_str(), which);
}

void report_check_mismatch(const char* path, const char* which) {
    eng_printf("qxeng: %s: the %s check value does not match: the data is damaged.\n",
               printable_name(path).c_str(), which);
    engine_state->error = ERR_BAD_TAR;
}

namespace {

bool whole_file_matches(const TARMEMBER& m, FILE* target) {
    // The file is read back through the stream that wrote it, so pending output goes out first and
    // target must be readable too.
    std::fflush(target);
    if (qx_fseek(target, 0, SEEK_SET) != 0) return false;
    uint32_t crc = 0;
    return stream_crc32(target, m.size_of_file, &crc) && crc == m.meta.file_crc;
}

bool ends_file(const TARMEMBER& m) {
    const int32_t kind = m.nm1 & NM1_KIND_MASK;
    return kind == NM1_WHOLE || kind == NM1_FINAL_PART;
}

}  // namespace

// With a size_of_file of 1000, a last part starting at 600 passes with 400 bytes and fails with
// 399 or 401.
bool plain_parts_add_up(const TARMEMBER& m, int64_t stored) {
    return stored == (m.meta.sparse ? m.size : m.size_of_file);
}

bool plain_target_checks_out(const TARMEMBER& m, FILE* target, uint32_t running) {
    // An error set earlier keeps its code: returning true here avoids a second report over it.
    if (!member_has_data(m.nm1) || engine_state->error != ERR_NONE) return true;
    if (m.meta.data_damaged) {
        report_check_mismatch(m, "stored data");
        return false;
    }
    // A file check value covers only the file's length: stored bytes short
    // of it or past it are damage all the same.
    if (ends_file(m) && !plain_parts_add_up(m, static_cast<int64_t>(m.start_from) + m.size)) {
        eng_printf("qxeng: %s: its parts do not add up to its length: the data is damaged.\n",
                   printable_name(m.meta.shown_name.empty() ? m.name : m.meta.shown_name.c_str()).c_str());
        engine_state->error = ERR_BAD_TAR;
        return false;
    }
    // An earlier part cannot be held to the file's value, as the rest is still to come.
    if (!ends_file(m) || !m.meta.has_file_crc) return true;
    // A member in one part: its stored bytes are the file's bytes.
    const bool ok = m.start_from == 0 && m.size == m.size_of_file ? running == m.meta.file_crc
                                                                  : whole_file_matches(m, target);
    if (!ok) report_check_mismatch(m, "file");
    return ok;
}

bool decoded_target_checks_out(const TARMEMBER& m, FILE* target) {
    if (!m.meta.has_file_crc) return true;
    if (whole_file_matches(m, target)) return true;
    report_check_mismatch(m, "file");
    return false;
}
