// Reading Unix tar archives. Besides the classic header this reader takes
// the long names that ustar, GNU and pax writers store in a prefix field or
// in extension records (never shown as members), modes, owners and exact
// times, links and directories, and GNU sparse members. A member this
// engine cannot hold is passed over by name and the members after it are
// still read.
#include "archive/unix_tar.h"

#include <cstring>
#include <new>
#include <string>

#include "archive/archive_times.h"
#include "archive/read_buffer.h"
#include "archive/tar_header.h"
#include "archive/tar_pax.h"
#include "archive/tar_sparse.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "core/printable.h"
#include "osdep/file_attrs.h"

namespace {

TARFILE* make_unix_tar() { return new (std::nothrow) UNIXTARFILE(); }

// Extension records larger than this are not names but damage.
constexpr int64_t EXTENSION_MAX = 1 << 20;

// What extension records said about the member that follows them.
struct Pending {
    std::string name, linkname, uname, gname;
    bool has_name = false, has_link = false, has_size = false, has_mtime = false;
    // A pax name or link target outranks a GNU long one, in whichever
    // order they come, as GNU tar and bsdtar both take it.
    bool pax_name = false, pax_link = false;
    bool has_uid = false, has_gid = false, has_uname = false, has_gname = false;
    int64_t size = 0, mtime = 0, uid = 0, gid = 0;
    PaxSparse sparse;
};

int fail(int code) {
    engine_state->error = code;
    return 0;
}

int64_t padded(int64_t n) { return (n + TAR_BLOCK - 1) / TAR_BLOCK * TAR_BLOCK; }

// Reads an extension record's data (size bytes plus padding); the blocks as
// read are added to raw.
bool read_extension(TARFILE* a, int64_t size, std::string* out, std::string* raw) {
    if (size < 0 || size > EXTENSION_MAX) return false;
    out->assign(static_cast<size_t>(padded(size)), '\0');
    if (out->empty()) return true;
    long n = tar_read(&(*out)[0], 1, out->size(), a, "uhd1");
    if (n != static_cast<long>(out->size())) return false;
    *raw += *out;
    out->resize(static_cast<size_t>(size));
    return true;
}

// Seconds of a pax time ("-12.5" is 12.5 seconds before 1970: the second
// it falls in is -13).
bool pax_time(const std::string& text, int64_t* out) {
    int64_t whole = 0;
    if (!parse_signed_decimal(text, &whole)) return false;
    const size_t dot = text.find('.');
    if (text[0] == '-' && dot != std::string::npos &&
        text.find_first_not_of('0', dot + 1) != std::string::npos)
        --whole;
    *out = whole;
    return true;
}

bool take_pax(const std::string& data, Pending* p) {
    PaxRecords records;
    if (!pax_parse(data, &records)) return false;
    for (const auto& r : records) {
        const std::string& key = r.first;
        const std::string& value = r.second;
        if (key == "path") {
            p->name = value;
            p->has_name = p->pax_name = true;
        } else if (key == "linkpath") {
            p->linkname = value;
            p->has_link = p->pax_link = true;
        } else if (key == "size") {
            if (!parse_decimal(value, &p->size)) return false;
            p->has_size = true;
        } else if (key == "mtime") {
            p->has_mtime = pax_time(value, &p->mtime);
        } else if (key == "uid") {
            p->has_uid = parse_decimal(value, &p->uid);
        } else if (key == "gid") {
            p->has_gid = parse_decimal(value, &p->gid);
        } else if (key == "uname") {
            p->uname = value;
            p->has_uname = true;
        } else if (key == "gname") {
            p->gname = value;
            p->has_gname = true;
        } else if (key.compare(0, 11, "GNU.sparse.") == 0) {
            if (!pax_sparse_record(key, value, &p->sparse)) return false;
        }
    }
    return true;
}

uint32_t type_bits(char t) {
    switch (t) {
        case TAR_TYPE_DIR: return STMODE_DIR;
        case TAR_TYPE_SYMLINK: return STMODE_LINK;
        default: return STMODE_FILE;
    }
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

void UNIXTARFILE::pass_over(const std::string& name, const char* why, int64_t data_size) {
    eng_printf("qxeng: %s: %s, passed over.\n", printable_name(name.c_str()).c_str(), why);
    ++failed_members;
    ++passed_over_members;
    tar_lseek(this, data_size, SEEK_CUR);
    const int64_t rel = tar_tell(this) - base_offset;
    tar_lseek(this, base_offset + padded(rel), SEEK_SET);
}

int UNIXTARFILE::read_header(TARMEMBER* m) {
    for (;;) {
        const int got = read_one_header(m);
        // 2: a member passed over; the next one follows.
        if (got != 2) return got;
    }
}

int UNIXTARFILE::read_one_header(TARMEMBER* m) {
    unsigned char block[TAR_BLOCK];
    Pending pending;
    std::string raw;
    m->hdr_pos = tar_tell(this);
    for (;;) {
        if (tar_read(block, 1, TAR_BLOCK, this, "uhd1") < TAR_BLOCK) return fail(ERR_UNEXPECTED_EOF);
        if (block[0] == 0) {
            if (tar_read(block, 1, TAR_BLOCK, this, "uhd2") < TAR_BLOCK) return fail(ERR_UNEXPECTED_EOF);
            return fail(block[0] != 0 ? ERR_BAD_TAR : ERR_EOF);
        }
        if (!tar_checksum_ok(block)) return fail(ERR_BAD_TAR);
        TarFields f;
        if (!tar_parse_fields(block, &f)) return fail(ERR_BAD_TAR);
        raw.append(reinterpret_cast<const char*>(block), TAR_BLOCK);
        const char t = f.typeflag;
        if (t == TAR_TYPE_GNU_LONG_NAME || t == TAR_TYPE_GNU_LONG_LINK || t == TAR_TYPE_PAX ||
            t == TAR_TYPE_PAX_GLOBAL || t == 'X') {
            std::string data;
            if (!read_extension(this, f.size, &data, &raw)) return fail(ERR_BAD_TAR);
            if (t == TAR_TYPE_GNU_LONG_NAME || t == TAR_TYPE_GNU_LONG_LINK) {
                // GNU long names: NUL-terminated text.
                std::string text = data.substr(0, data.find('\0'));
                if (t == TAR_TYPE_GNU_LONG_NAME && !pending.pax_name) {
                    pending.name = text;
                    pending.has_name = true;
                } else if (t == TAR_TYPE_GNU_LONG_LINK && !pending.pax_link) {
                    pending.linkname = text;
                    pending.has_link = true;
                }
            } else if (t != TAR_TYPE_PAX_GLOBAL) {
                // Global records hold defaults that this reader does not use.
                if (!take_pax(data, &pending)) return fail(ERR_BAD_TAR);
            }
            continue;
        }

        // A real member.
        std::string name = pending.has_name ? pending.name : f.name;
        const std::string link_text = pending.has_link ? pending.linkname : f.linkname;
        int64_t size = pending.has_size ? pending.size : f.size;
        const int64_t mtime = pending.has_mtime ? pending.mtime : f.mtime;
        if (size < 0) return fail(ERR_BAD_TAR);

        m->meta = MemberMeta{};
        SparseMap map;
        int64_t real_size = size;
        if (t == TAR_TYPE_GNU_SPARSE) {
            if (!read_old_gnu_sparse(this, block, &map, &real_size, &raw)) return fail(ERR_BAD_TAR);
        } else if (pending.sparse.present) {
            if (!pending.sparse.name.empty()) name = pending.sparse.name;
            int64_t map_bytes = 0;
            if (!finish_pax_sparse(this, &pending.sparse, &map, &real_size, &map_bytes, &raw))
                return fail(ERR_BAD_TAR);
            size -= map_bytes;
            if (size < 0) return fail(ERR_BAD_TAR);
        }
        // A directory holds no data, whatever its size field says: bsdtar
        // reads the next header right after it, and so does GNU tar when it
        // extracts. A plain file's header whose name ends in "/" is how the
        // oldest archives mark a directory, and is read as one. A GNU dump
        // directory lists its contents as data.
        const bool old_directory = (t == TAR_TYPE_FILE || t == TAR_TYPE_OLD_FILE) && !name.empty() &&
                                   name.back() == '/' && !pending.sparse.present;
        const bool plain_directory = t == TAR_TYPE_DIR || old_directory;
        const bool directory = plain_directory || t == TAR_TYPE_GNU_DUMPDIR;
        const bool link = t == TAR_TYPE_HARD_LINK || t == TAR_TYPE_SYMLINK;
        const bool device = t == TAR_TYPE_CHAR_DEV || t == TAR_TYPE_BLOCK_DEV || t == TAR_TYPE_FIFO;
        // Every other type holds data (one this reader does not know reads
        // as a plain file, as POSIX asks).
        const int64_t data_size = link || device || plain_directory ? 0 : size;
        if (t == TAR_TYPE_GNU_VOLUME) {
            // A volume label names the archive, not a file.
            pass_over_quietly(data_size);
            return 2;
        }
        if (t == TAR_TYPE_CHAR_DEV || t == TAR_TYPE_BLOCK_DEV || t == TAR_TYPE_FIFO) {
            pass_over(
                name,
                t == TAR_TYPE_FIFO ? "a fifo, which is not extracted" : "a device, which is not extracted",
                0);
            return 2;
        }
        if (t == TAR_TYPE_GNU_MULTIVOL || t == TAR_TYPE_GNU_OLD_NAMES) {
            pass_over(name, "a part of a GNU multi-volume member, which this engine cannot join", data_size);
            return 2;
        }
        if (name.size() >= PATH_BUF) {
            pass_over(name.substr(0, 200) + "...", "the name is too long for this engine", data_size);
            return 2;
        }
        if (link && link_text.size() >= PATH_BUF) {
            pass_over(name, "the link's target is too long for this engine", data_size);
            return 2;
        }
        if (data_size > INT32_MAX || real_size > INT32_MAX) {
            pass_over(name, "2 GiB or larger, which this engine cannot hold", data_size);
            return 2;
        }
        if (directory && data_size > 0) {
            // A GNU dump directory lists its contents as data: not needed
            // here, and a copy of the header alone would promise it.
            pass_over_quietly(data_size);
            raw.clear();
        }
        // A link or directory header that claims data would, copied as it
        // is, promise bytes that the copy does not hold: such a member gets
        // a new one.
        if ((link || plain_directory) && size != 0) raw.clear();
        if (directory && (name.empty() || name.back() != '/')) name += '/';
        if (name.size() >= PATH_BUF) {
            pass_over(name, "the name is too long for this engine", 0);
            return 2;
        }

        m->level = 1;
        m->os_kind = 2;
        m->nm1 = t == TAR_TYPE_HARD_LINK ? NM1_HARD_LINK
                 : t == TAR_TYPE_SYMLINK ? NM1_SYMLINK
                 : directory             ? NM1_NO_DATA
                                         : NM1_WHOLE;
        m->size = m->size_of_file = m->nm1 == NM1_WHOLE ? static_cast<int32_t>(size) : 0;
        m->tartime = static_cast<uint32_t>(mtime < 0 ? 0 : mtime > INT64_C(0xFFFFFFFF) ? 0xFFFFFFFF : mtime);
        m->tardate = 0;
        m->attr = directory ? FA_DIREC : 0;
        m->start_from = 0;
        unixtime2TARTIME(&m->time, mtime);
        std::memcpy(m->name, name.c_str(), name.size() + 1);
        m->linkname[0] = '\0';
        if (m->nm1 == NM1_HARD_LINK || m->nm1 == NM1_SYMLINK)
            std::memcpy(m->linkname, link_text.c_str(), link_text.size() + 1);

        MemberMeta& meta = m->meta;
        meta.has_mtime = true;
        meta.mtime = mtime;
        meta.has_mode = true;
        meta.mode = type_bits(directory ? TAR_TYPE_DIR : t) | (static_cast<uint32_t>(f.mode) & STMODE_PERMS);
        meta.has_owner = true;
        meta.uid = pending.has_uid ? pending.uid : f.uid;
        meta.gid = pending.has_gid ? pending.gid : f.gid;
        meta.uname = pending.has_uname ? pending.uname : f.uname;
        meta.gname = pending.has_gname ? pending.gname : f.gname;
        if (t == TAR_TYPE_GNU_SPARSE || pending.sparse.present) {
            meta.sparse = true;
            meta.sparse_size = real_size;
            meta.sparse_map = std::move(map);
            if (!sparse_map_fits(meta.sparse_map, size, real_size)) return fail(ERR_BAD_TAR);
            // The file's own length: what replacing a file compares.
            m->size_of_file = static_cast<int32_t>(real_size);
        }
        meta.raw_header = std::move(raw);
        meta.raw_name = m->name;
        meta.raw_size = m->size;
        return 1;
    }
}

void UNIXTARFILE::pass_over_quietly(int64_t data_size) {
    tar_lseek(this, data_size, SEEK_CUR);
    const int64_t rel = tar_tell(this) - base_offset;
    tar_lseek(this, base_offset + padded(rel), SEEK_SET);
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
