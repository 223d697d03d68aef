// Writing Unix tar archives: the header block of a member, the padding after
// its data, and the two zero blocks that end the archive.
#include "archive/unix_tar.h"

#include <cstring>

#include "archive/archive_times.h"
#include "archive/member_names.h"
#include "archive/read_buffer.h"
#include "archive/tar_header.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "osdep/paths.h"

namespace {

constexpr unsigned TAR_FILE_MODE = 0666;
constexpr int TAR_END_BLOCKS = 2;

void put_octal(char* field, const char* format, unsigned long long value, size_t width) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    std::memcpy(field, text, width);
}

// The stored name: no "./" components, "/" separators, DOS names folded.
void clean_name(const char* from, char* name) {
    std::snprintf(name, PATH_BUF, "%s", from);
    remove_dot_segments(name);
    for (char* p = name; *p; ++p)
        if (*p == '\\') *p = '/';
    // Upper-case short names are how DOS spells every name, so they are
    // folded for a Unix reader there. Where names keep their case, folding
    // would rename the user's files: only the engine option asks for it.
    if (HAS_DRIVES || lower_names) lower_dos_names(name);
}

// Puts name into the name field, or a long one across the ustar prefix and
// name fields split at a "/". False when it fits neither way.
bool put_name(char* block, const char* name) {
    const size_t len = std::strlen(name);
    if (len < TAR_NAME_LEN) {
        std::memcpy(block, name, len);
        return true;
    }
    // The split must leave a prefix of at most 155 and a name of at most 100.
    for (size_t cut = len; cut-- > 0;) {
        if (name[cut] != '/') continue;
        const size_t tail = len - cut - 1;
        if (tail > TAR_NAME_LEN) break;
        if (cut > TAR_PREFIX_LEN || tail == 0) continue;
        std::memcpy(block, name + cut + 1, tail);
        std::memcpy(block + 345, name, cut);
        std::memcpy(block + 257, "ustar\0" "00", 8);
        return true;
    }
    return false;
}

}  // namespace

int32_t UNIXTARFILE::constru_head(TARMEMBER* m, int32_t, ArchiveBlock* out) {
    if (!out) return TAR_BLOCK;
    ArchiveBlock block = make_archive_block(TAR_BLOCK, "unixtar");
    char* b = block.get();
    std::memset(b, 0, TAR_BLOCK);
    char name[PATH_BUF];
    clean_name(m->name, name);
    if (!put_name(b, name)) {
        // Cutting the name would store a different file: refuse the member.
        eng_printf("Name too long for a tar header: %s\n", name);
        engine_state->error = ERR_OVERFLOW;
        out->reset();
        return 0;
    }
    put_octal(b + 100, "%6llo ", TAR_FILE_MODE, 8);
    put_octal(b + 108, "%6llo ", 0, 8);
    put_octal(b + 116, "%6llo ", 0, 8);
    put_octal(b + 124, "%11llo ", m->size < 0 ? 0u : static_cast<unsigned long long>(m->size), 12);
    const int64_t mtime = TARTIME2unixtime(&m->time);
    put_octal(b + 136, "%11llo ", mtime < 0 ? 0u : static_cast<unsigned long long>(mtime), 12);
    std::memset(b + TAR_CHKSUM_OFF, ' ', TAR_CHKSUM_LEN);
    b[156] = b[157] = 0;
    const int64_t sum = tar_checksum(reinterpret_cast<unsigned char*>(b), true);
    put_octal(b + TAR_CHKSUM_OFF, "%6llo ", static_cast<unsigned long long>(sum < 0 ? 0 : sum), 8);
    *out = std::move(block);
    return TAR_BLOCK;
}

int32_t UNIXTARFILE::constru_tail(TARMEMBER* m, int32_t, ArchiveBlock* out) {
    const int32_t rest = m->size % TAR_BLOCK;
    const int32_t pad = rest ? TAR_BLOCK - rest : 0;
    if (out) {
        *out = make_archive_block(static_cast<size_t>(pad) + 1, "UNIXTARFILE::constru_tail");
        std::memset(out->get(), 0, static_cast<size_t>(pad) + 1);
    }
    return pad;
}

int UNIXTARFILE::write_end() {
    // Even an archive without members ends in the two zero blocks: that is
    // the empty archive every other tar reads.
    if (!file) return 0;
    ArchiveBlock zeros = make_archive_block(TAR_BLOCK * TAR_END_BLOCKS, "unix tar blksize");
    std::memset(zeros.get(), 0, TAR_BLOCK * TAR_END_BLOCKS);
    zfwrite(zeros.get(), 1, TAR_BLOCK * TAR_END_BLOCKS, file, "unix lastbyte");
    return 0;
}
