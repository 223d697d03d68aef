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

size_t padded_blocks(size_t bytes) { return (bytes + TAR_BLOCK - 1) / TAR_BLOCK; }

// The name GNU tar gives the header of a long-name record.
constexpr const char* GNU_LONG_LINK = "././@LongLink";

// Fills the numeric fields, the type and the checksum of header block b;
// name, when given, goes into the name field.
void fill_header(char* b, const char* name, unsigned long long size, unsigned long long mtime,
                 char typeflag) {
    if (name) std::memcpy(b, name, std::strlen(name));
    put_octal(b + 100, "%6llo ", TAR_FILE_MODE, 8);
    put_octal(b + 108, "%6llo ", 0, 8);
    put_octal(b + 116, "%6llo ", 0, 8);
    put_octal(b + 124, "%11llo ", size, 12);
    put_octal(b + 136, "%11llo ", mtime, 12);
    b[156] = typeflag;
    std::memset(b + TAR_CHKSUM_OFF, ' ', TAR_CHKSUM_LEN);
    const int64_t sum = tar_checksum(reinterpret_cast<unsigned char*>(b), true);
    put_octal(b + TAR_CHKSUM_OFF, "%6llo ", static_cast<unsigned long long>(sum < 0 ? 0 : sum), 8);
}

}  // namespace

int32_t UNIXTARFILE::constru_head(TARMEMBER* m, int32_t, ArchiveBlock* out) {
    char name[PATH_BUF];
    clean_name(m->name, name);
    char probe[TAR_BLOCK] = {};
    // A name that fits neither the name field nor the ustar split goes
    // whole into a GNU long-name record before the header, as GNU tar
    // writes it and every tar reads it.
    const bool long_name = !put_name(probe, name);
    const size_t name_blocks = long_name ? padded_blocks(std::strlen(name) + 1) : 0;
    const int32_t total = static_cast<int32_t>((long_name ? 1 + name_blocks : 0) + 1) * TAR_BLOCK;
    if (!out) return total;
    ArchiveBlock block = make_archive_block(static_cast<size_t>(total), "unixtar");
    char* b = block.get();
    std::memset(b, 0, static_cast<size_t>(total));
    if (long_name) {
        const size_t len = std::strlen(name);
        fill_header(b, GNU_LONG_LINK, static_cast<unsigned long long>(len + 1), 0, 'L');
        std::memcpy(b + TAR_BLOCK, name, len);
        b += (1 + name_blocks) * TAR_BLOCK;
        // The header's own field holds what fits; readers take the record's.
        std::memcpy(b, name, TAR_NAME_LEN);
    } else {
        put_name(b, name);
    }
    const int64_t mtime = TARTIME2unixtime(&m->time);
    fill_header(b, nullptr, m->size < 0 ? 0u : static_cast<unsigned long long>(m->size),
                mtime < 0 ? 0u : static_cast<unsigned long long>(mtime), '\0');
    *out = std::move(block);
    return total;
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
