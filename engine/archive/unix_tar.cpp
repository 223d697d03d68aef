// Reading Unix tar archives. Besides the classic header this reader takes
// the long names that ustar, GNU and pax writers store in a prefix field or
// in extension records, and never shows those records as members.
#include "archive/unix_tar.h"

#include <cstring>
#include <new>
#include <string>

#include "archive/archive_times.h"
#include "archive/read_buffer.h"
#include "archive/tar_header.h"
#include "core/engine_state.h"
#include "core/errors.h"

namespace {

TARFILE* make_unix_tar() { return new (std::nothrow) UNIXTARFILE(); }

// Extension records larger than this are not names but damage.
constexpr int64_t EXTENSION_MAX = 1 << 20;

// What extension records said about the member that follows them.
struct Pending {
    std::string name, linkname;
    bool has_name = false, has_link = false, has_size = false, has_mtime = false;
    int64_t size = 0, mtime = 0;
};

int fail(int code) {
    engine_state->error = code;
    return 0;
}

int64_t padded(int64_t n) { return (n + TAR_BLOCK - 1) / TAR_BLOCK * TAR_BLOCK; }

// Reads an extension record's data (size bytes plus padding).
bool read_extension(TARFILE* a, int64_t size, std::string* out) {
    if (size < 0 || size > EXTENSION_MAX) return false;
    out->assign(static_cast<size_t>(padded(size)), '\0');
    if (out->empty()) return true;
    long n = tar_read(&(*out)[0], 1, out->size(), a, "uhd1");
    if (n != static_cast<long>(out->size())) return false;
    out->resize(static_cast<size_t>(size));
    return true;
}

// "%d key=value\n" records.
bool parse_pax(const std::string& data, Pending* p) {
    size_t pos = 0;
    while (pos < data.size()) {
        size_t sp = data.find(' ', pos);
        if (sp == std::string::npos) return false;
        int64_t len = 0;
        for (size_t i = pos; i < sp; ++i) {
            if (data[i] < '0' || data[i] > '9' || len > EXTENSION_MAX) return false;
            len = len * 10 + (data[i] - '0');
        }
        if (len <= 0 || pos + static_cast<size_t>(len) > data.size() ||
            data[pos + static_cast<size_t>(len) - 1] != '\n')
            return false;
        std::string rec = data.substr(sp + 1, pos + static_cast<size_t>(len) - 1 - (sp + 1));
        size_t eq = rec.find('=');
        if (eq != std::string::npos) {
            std::string key = rec.substr(0, eq), value = rec.substr(eq + 1);
            if (key == "path") {
                p->name = value;
                p->has_name = true;
            } else if (key == "linkpath") {
                p->linkname = value;
                p->has_link = true;
            } else if (key == "size") {
                if (!parse_decimal(value, &p->size)) return false;
                p->has_size = true;
            } else if (key == "mtime") {
                // A time this reader cannot take (before 1970) keeps the header's.
                p->has_mtime = parse_decimal(value, &p->mtime);
            }
        }
        pos += static_cast<size_t>(len);
    }
    return true;
}

bool copy_name(char* dst, const std::string& src) {
    if (src.size() >= PATH_BUF) return false;
    std::memcpy(dst, src.c_str(), src.size() + 1);
    return true;
}

}  // namespace

const ArchiveClass UNIXTARFILE::class_record = {"UNIXTARFILE", sizeof(UNIXTARFILE), CLASS_SCHEMA,
                                                &TARFILE::class_record, make_unix_tar};

UNIXTARFILE::UNIXTARFILE() {
    variant = VARIANT_UNIX_TAR;
    std::strcpy(tar_ext, "TAR");
}

const ArchiveClass* UNIXTARFILE::runtime_class() const { return &class_record; }

int UNIXTARFILE::probe() {
    ArchiveBlock block = make_archive_block(TAR_BLOCK, "unixtar");
    if (tar_read(block.get(), 1, TAR_BLOCK, this, "") < TAR_BLOCK) return 0;
    return tar_checksum_ok(reinterpret_cast<const unsigned char*>(block.get())) ? 1 : 0;
}

int UNIXTARFILE::read_header(TARMEMBER* m) {
    unsigned char block[TAR_BLOCK];
    Pending pending;
    m->hdr_pos = tar_tell(this);
    for (;;) {
        if (tar_read(block, 1, TAR_BLOCK, this, "uhd1") < TAR_BLOCK) return fail(ERR_UNEXPECTED_EOF);
        if (block[0] == 0) {
            if (tar_read(block, 1, TAR_BLOCK, this, "uhd2") < TAR_BLOCK)
                return fail(ERR_UNEXPECTED_EOF);
            return fail(block[0] != 0 ? ERR_BAD_TAR : ERR_EOF);
        }
        if (!tar_checksum_ok(block)) return fail(ERR_BAD_TAR);
        TarFields f;
        if (!tar_parse_fields(block, &f)) return fail(ERR_BAD_TAR);
        if (f.typeflag == 'L' || f.typeflag == 'K' || f.typeflag == 'x' || f.typeflag == 'g' ||
            f.typeflag == 'X') {
            std::string data;
            if (!read_extension(this, f.size, &data)) return fail(ERR_BAD_TAR);
            if (f.typeflag == 'L' || f.typeflag == 'K') {
                // GNU long names: NUL-terminated text.
                std::string text = data.substr(0, data.find('\0'));
                if (f.typeflag == 'L') {
                    pending.name = text;
                    pending.has_name = true;
                } else {
                    pending.linkname = text;
                    pending.has_link = true;
                }
            } else if (f.typeflag != 'g') {
                // Global records hold defaults that this reader does not use.
                if (!parse_pax(data, &pending)) return fail(ERR_BAD_TAR);
            }
            continue;
        }
        // A real member.
        const std::string name = pending.has_name ? pending.name : f.name;
        const std::string link = pending.has_link ? pending.linkname : f.linkname;
        const int64_t size = pending.has_size ? pending.size : f.size;
        const int64_t mtime = pending.has_mtime ? pending.mtime : f.mtime;
        if (size < 0 || size > INT32_MAX) return fail(ERR_BAD_TAR);
        m->level = 1;
        m->os_kind = 2;
        m->nm1 = f.typeflag == '1' ? NM1_HARD_LINK : f.typeflag == '2' ? NM1_SYMLINK : NM1_WHOLE;
        m->size = m->size_of_file = static_cast<int32_t>(size);
        m->tartime = static_cast<uint32_t>(mtime < 0 ? 0 : mtime > INT64_C(0xFFFFFFFF) ? 0xFFFFFFFF : mtime);
        m->tardate = 0;
        m->start_from = 0;
        unixtime2TARTIME(&m->time, mtime);
        if (!copy_name(m->name, name)) return fail(ERR_OVERFLOW);
        m->linkname[0] = '\0';
        if (m->nm1 != NM1_WHOLE && !copy_name(m->linkname, link)) return fail(ERR_OVERFLOW);
        return 1;
    }
}

int UNIXTARFILE::end_member(TARMEMBER* m) {
    const int32_t kind = m->nm1 & NM1_KIND_MASK;
    if (kind != NM1_NO_DATA && kind != NM1_HARD_LINK && kind != NM1_SYMLINK) {
        // Padding counts from the start of the archive, which need not lie on a
        // block boundary of the file when the archive is appended to a program.
        const int64_t rel = tar_tell(this) - base_offset;
        tar_lseek(this, base_offset + padded(rel), SEEK_SET);
    }
    state = STATE_LAST_SEEN;
    return 0;
}
