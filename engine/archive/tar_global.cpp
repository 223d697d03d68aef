/*
 * Measures and collects the pax global headers at the front of header blocks in memory or of a
 * Unix tar archive. Both walks measure block by block with global_header_length and stop at the
 * first block that begins no global header. Reading from an archive moves its position and resets
 * its reading state, so a caller must reposition before reading members.
 */
#include "archive/tar_global.h"

#include "archive/read_buffer.h"
#include "archive/tar_header.h"
#include "archive/unix_tar.h"
#include "core/engine_state.h"

namespace {
// Records longer than the reader takes were not loaded either.
constexpr int64_t GLOBAL_RECORDS_MAX = 1 << 20;
}  // namespace

int64_t global_header_length(const unsigned char* block) {
    TarFields f;
    if (!tar_checksum_ok(block) || !tar_parse_fields(block, &f) || f.typeflag != TAR_TYPE_PAX_GLOBAL ||
        f.size < 0)
        return 0;
    // Records are padded to whole blocks: with blocks of 512 bytes, a size of 513 gives 512 + 1024
    // = 1536.
    return TAR_BLOCK + (f.size + TAR_BLOCK - 1) / TAR_BLOCK * TAR_BLOCK;
}

size_t leading_global_headers(const std::string& blocks) {
    size_t at = 0;
    while (blocks.size() - at >= static_cast<size_t>(TAR_BLOCK)) {
        const int64_t len = global_header_length(reinterpret_cast<const unsigned char*>(blocks.data() + at));
        // A header whose records run past the end of the text is not counted.
        if (len == 0 || static_cast<uint64_t>(len) > blocks.size() - at) break;
        at += static_cast<size_t>(len);
    }
    return at;
}

std::string archive_global_headers(TARFILE* from) {
    if (!from || from->variant != VARIANT_UNIX_TAR) return "";
    const int32_t error = engine_state->error;
    std::string out;
    tar_lseek(from, from->base_offset, SEEK_SET);
    from->restart_reading();
    for (;;) {
        unsigned char block[TAR_BLOCK];
        if (tar_read(block, 1, TAR_BLOCK, from, "global header") < TAR_BLOCK) break;
        const int64_t len = global_header_length(block);
        if (len == 0 || len - TAR_BLOCK > GLOBAL_RECORDS_MAX) break;
        std::string records(static_cast<size_t>(len - TAR_BLOCK), '\0');
        if (!records.empty() && tar_read(&records[0], 1, records.size(), from, "global header") !=
                                    static_cast<long>(records.size()))
            break;
        // Appended only once the records are read in full, so a header cut short leaves nothing in
        // the result.
        out.append(reinterpret_cast<const char*>(block), TAR_BLOCK);
        out += records;
    }
    // Reaching the end is no error of the run's.
    engine_state->error = error;
    return out;
}
