// The compressed member: compressing a file before it is stored, and
// collecting a member's compressed parts before decoding them on close.
#include "stream/lz_member.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "archive/check_values.h"
#include "archive/member_checks.h"
#include "archive/tar_file.h"
#include "compeng/compeng.h"
#include "compeng/encoder.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/progress_meter.h"
#include "osdep/file_io.h"
#include "stream/compress_ahead.h"
#include "stream/temp_names.h"

namespace {

int encode_into(TARMEMBER& m, FILE* in, FILE* out, int32_t length) {
    if (m.archive) return m.archive->encode(in, out, length, &m);
    return compeng_encode_member(in, out, length, run_coder_settings());
}

int decode_into(TARMEMBER& m, FILE* in, FILE* out, int32_t stored, int32_t plain) {
    if (m.archive) return m.archive->decode(in, out, stored, plain, &m);
    return compeng_decode_member(in, out, stored, plain, run_coder_settings());
}

// Bytes of the collected stream: every earlier part, then this one. A sum
// that does not fit the format's 32 bits is no stream we wrote.
bool collected_length(const TARMEMBER& m, int32_t* out) {
    const int64_t total = static_cast<int64_t>(m.start_from) + (m.size > 0 ? m.size : 0);
    if (total > INT32_MAX) return false;
    *out = static_cast<int32_t>(total);
    return true;
}

// The member's stream as a worker compressed it ahead, when one did.
bool take_ahead(LZTARMEMBER& m, FILE** file, int64_t* packed, int* coded) {
    AheadStream ahead;
    if (!compress_ahead_take(m.name, m.size, &ahead)) return false;
    *file = ahead.packed;
    *packed = ahead.packed_size;
    *coded = ahead.coded;
    m.meta.has_file_crc = ahead.has_file_crc;
    m.meta.file_crc = ahead.file_crc;
    m.ahead_memory = ahead.memory;
    m.ahead_crc_known = ahead.has_packed_crc;
    m.ahead_crc = ahead.packed_crc;
    return true;
}

}  // namespace

int LZTARMEMBER::open_source() {
    source_open = 1;
    // Directories and links are stored without data: nothing to open.
    if (!member_has_data(nm1)) return 1;
    int coded = 0;
    int64_t packed = -1;
    drop_ahead();
    ahead_crc_known = false;
    ahead = take_ahead(*this, &file, &packed, &coded);
    if (!ahead) {
        FILE* source = qx_fopen(name, "rb");
        if (!source) return 0;
        meta.has_file_crc = stream_crc32(source, size, &meta.file_crc);
        if (const int err = stream_crc32_read_error()) {
            // Not a shorter file: one that cannot be read is not added.
            std::fclose(source);
            errno = err;
            return 0;
        }
        file = temp_create(lz_temp_path);
        if (!file) {
            std::fclose(source);
            return 0;
        }
        coded = encode_into(*this, source, file, size);
        std::fclose(source);
        qx_fseek(file, 0, SEEK_END);
        packed = qx_ftell(file);
        qx_fseek(file, 0, SEEK_SET);
    }
    // The coder counted the file's bytes as it read them (here or on a
    // worker): the copy into the archive, of the stream or of the file
    // stored as it is, adds nothing.
    progress_meter_hold(true);
    size_of_file = size;

    // An encoder that ran into the plain size has left a cut stream: such
    // data is stored as it is, never as a compressed stream that cannot be
    // decoded. An empty file stays a compressed member of no bytes. A file
    // that held less than its size said (it shrank, or its size is only a
    // guess, as with many /sys files) is stored as well: the writer then
    // finds out what it holds and the member records that.
    if (packed < 0 || (size_of_file > 0 && (coded == ENCODE_NOT_SMALLER || coded == ENCODE_SHORT_INPUT ||
                                            packed >= size_of_file))) {
        std::fclose(file);
        if (!ahead) temp_discard(lz_temp_path);
        drop_ahead();
        file = qx_fopen(name, "rb");
        nm1 &= ~NM1_COMPRESSED;
        return file ? 1 : 0;
    }
    size = static_cast<int32_t>(packed);
    nm1 |= NM1_COMPRESSED;
    return 1;
}

LZTARMEMBER::~LZTARMEMBER() { std::free(ahead_memory); }

void LZTARMEMBER::drop_ahead() {
    std::free(ahead_memory);
    ahead_memory = nullptr;
    ahead = false;
}

bool LZTARMEMBER::part_check(int32_t length, uint32_t* crc) {
    // Only the whole stream from its start has the worker's check value.
    if (ahead && ahead_crc_known && start_from == 0 && length == size && length > 0) {
        *crc = ahead_crc;
        return true;
    }
    return TARMEMBER::part_check(length, crc);
}

int LZTARMEMBER::open_target(const char* mode) {
    source_open = 0;
    drop_ahead();
    file = temp_open_for_part(lz_temp_path, mode, start_from);
    // The collected bytes count when they are decoded.
    if (file) progress_meter_hold(true);
    return file ? 1 : 0;
}

int LZTARMEMBER::close() {
    // Whatever follows this member counts again.
    progress_meter_hold(false);
    if (!file) return EOF;
    FILE* collected = file;
    file = nullptr;

    if (source_open) {
        int result = std::fclose(collected);
        if (!ahead) temp_discard(lz_temp_path);
        drop_ahead();
        return result;
    }

    const int32_t kind = nm1 & NM1_KIND_MASK;
    if (meta.data_damaged) {
        // The stored bytes of this part are not what was written.
        std::fclose(collected);
        temp_discard(lz_temp_path);
        report_check_mismatch(*this, "stored data");
        return EOF;
    }
    if (kind == NM1_CONTINUED) {
        // The rest of the member follows on the next volume.
        int result = std::fclose(collected);
        lz_temp_path.kept = true;
        return result;
    }

    if (kind == NM1_NO_DATA || kind == NM1_HARD_LINK || kind == NM1_SYMLINK) {
        // Nothing to decode; the target is made as for a plain member.
        std::fclose(collected);
        temp_discard(lz_temp_path);
        FILE* target = qx_fopen(name, "wb+");
        return target ? std::fclose(target) : EOF;
    }

    int32_t stored = 0;
    // A copy into the temporary file that failed leaves nothing worth
    // decoding, and the target stays as it was.
    if (engine_state->error != 0 || !collected_length(*this, &stored)) {
        std::fclose(collected);
        temp_discard(lz_temp_path);
        return EOF;
    }
    FILE* target = qx_fopen(name, "wb+");
    if (!target) {
        std::fclose(collected);
        temp_discard(lz_temp_path);
        return EOF;
    }
    qx_fseek(collected, 0, SEEK_SET);
    const int decoded = decode_into(*this, collected, target, stored, size_of_file);
    const bool checked = decoded != 0 || engine_state->error != 0 || decoded_target_checks_out(*this, target);
    errno = 0;
    const int target_closed = std::fclose(target);
    if (target_closed != 0 && engine_state->error == 0) {
        // The last bytes found no room on the disk.
        engine_state->error = ERR_WRITE;
        note_system_reason(ERR_WRITE, errno ? errno : ENOSPC);
    }
    const int result = std::fclose(collected);
    temp_discard(lz_temp_path);
    if (decoded != 0 || target_closed != 0 || !checked) return EOF;
    return result;
}
