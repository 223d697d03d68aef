// Writing Unix tar archives: the header block of a member (after a pax
// extended header where a field does not fit), the padding after its data,
// and the two zero blocks that end the archive.
#include "archive/unix_tar.h"

#include <cstring>
#include <string>

#include "archive/archive_times.h"
#include "archive/member_names.h"
#include "archive/read_buffer.h"
#include "archive/tar_global.h"
#include "archive/tar_header.h"
#include "archive/tar_pax.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "osdep/file_attrs.h"
#include "osdep/paths.h"

namespace {

constexpr int TAR_END_BLOCKS = 2;
// Modes of members that carry none (written on Windows, or copied from an
// archive without them): what a fresh file and directory get under the
// usual umask.
constexpr uint32_t DEFAULT_FILE_MODE = 0644;
constexpr uint32_t DEFAULT_DIR_MODE = 0755;
constexpr uint32_t DEFAULT_LINK_MODE = 0777;
constexpr uint32_t WRITE_BITS = 0222;
// The largest values the octal fields hold: 7 digits of 8 bytes, 11 of 12.
constexpr int64_t OCTAL7_MAX = 07777777;
constexpr int64_t OCTAL11_MAX = 077777777777;
constexpr size_t OWNER_NAME_MAX = 31;

void put_octal(char* field, int64_t value, size_t width) {
    // width - 1 zero-padded digits and a NUL, as POSIX writes them.
    char text[32];
    std::snprintf(text, sizeof text, "%0*llo", static_cast<int>(width - 1),
                  static_cast<unsigned long long>(value));
    std::memcpy(field, text, width - 1);
    field[width - 1] = '\0';
}

// The stored name: no "./" components, "/" separators, DOS names folded.
std::string clean_name(const char* from) {
    char name[PATH_BUF];
    std::snprintf(name, PATH_BUF, "%s", from);
    remove_dot_segments(name);
    for (char* p = name; *p; ++p)
        if (*p == '\\') *p = '/';
    // Upper-case short names are how DOS spells every name, so they are
    // folded for a Unix reader there. Where names keep their case, folding
    // would rename the user's files: only the engine option asks for it.
    if (HAS_DRIVES || lower_names) lower_dos_names(name);
    return name;
}

// Puts name into the name field, or a long one across the ustar prefix and
// name fields split at a "/". False when it fits neither way.
bool put_name(char* block, const std::string& name) {
    const size_t len = name.size();
    if (len <= static_cast<size_t>(TAR_NAME_LEN)) {
        std::memcpy(block, name.data(), len);
        return true;
    }
    // The split must leave a prefix of at most 155 and a name of at most 100.
    for (size_t cut = len; cut-- > 0;) {
        if (name[cut] != '/') continue;
        const size_t tail = len - cut - 1;
        if (tail > static_cast<size_t>(TAR_NAME_LEN)) break;
        if (cut > static_cast<size_t>(TAR_PREFIX_LEN) || tail == 0) continue;
        std::memcpy(block, name.data() + cut + 1, tail);
        std::memcpy(block + TAR_PREFIX_OFF, name.data(), cut);
        return true;
    }
    return false;
}

void finish_block(char* b) {
    std::memcpy(b + TAR_MAGIC_OFF,
                "ustar\0"
                "00",
                8);
    std::memset(b + TAR_CHKSUM_OFF, ' ', TAR_CHKSUM_LEN);
    const int64_t sum = tar_checksum(reinterpret_cast<unsigned char*>(b), false);
    char text[16];
    std::snprintf(text, sizeof text, "%06llo", static_cast<unsigned long long>(sum));
    std::memcpy(b + TAR_CHKSUM_OFF, text, 6);
    b[TAR_CHKSUM_OFF + 6] = '\0';
    b[TAR_CHKSUM_OFF + 7] = ' ';
}

bool is_directory(const TARMEMBER* m, const std::string& name) {
    if (m->meta.has_mode) return (m->meta.mode & STMODE_TYPE_MASK) == STMODE_DIR;
    return (m->attr & FA_DIREC) || (!name.empty() && name.back() == '/');
}

uint32_t member_mode(const TARMEMBER* m, char type) {
    if (m->meta.has_mode) return m->meta.mode & STMODE_PERMS;
    if (type == TAR_TYPE_SYMLINK) return DEFAULT_LINK_MODE;
    const uint32_t mode = type == TAR_TYPE_DIR ? DEFAULT_DIR_MODE : DEFAULT_FILE_MODE;
    return (m->attr & FA_RDONLY) ? mode & ~WRITE_BITS : mode;
}

// Everything a member's headers hold, pax records included.
struct HeaderPlan {
    std::string name, linkname;
    char type = TAR_TYPE_FILE;
    int64_t size = 0, mtime = 0, uid = 0, gid = 0;
    uint32_t mode = 0;
    std::string uname, gname;
    std::string pax;  // the records; empty when the plain header holds it all
    // Names that are not UTF-8 go into GNU long-name records instead, which
    // every reader takes as bytes (pax texts would be read as UTF-8).
    std::string gnu_name, gnu_link;
};

// Whether text is well-formed UTF-8.
bool utf8_text(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra;
        if (c < 0x80)
            extra = 0;
        else if ((c >> 5) == 6)
            extra = 1;
        else if ((c >> 4) == 14)
            extra = 2;
        else if ((c >> 3) == 30)
            extra = 3;
        else
            return false;
        if (i + extra >= text.size() && extra > 0) return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
        i += extra + 1;
    }
    return true;
}

std::string pax_record_text(const std::string& key, const std::string& value) {
    std::string out;
    pax_record(&out, key, value);
    return out;
}

bool plan_header(TARMEMBER* m, HeaderPlan* p) {
    p->name = clean_name(m->name);
    const int32_t kind = m->nm1 & NM1_KIND_MASK;
    if (kind == NM1_HARD_LINK) {
        p->type = TAR_TYPE_HARD_LINK;
        p->linkname = clean_name(m->linkname);
    } else if (kind == NM1_SYMLINK) {
        p->type = TAR_TYPE_SYMLINK;
        p->linkname = m->linkname;  // the link's text, exactly as it was
    } else if (is_directory(m, p->name)) {
        p->type = TAR_TYPE_DIR;
        if (p->name.empty() || p->name.back() != '/') p->name += '/';
    }
    if (p->name.empty() || p->name == "/") return false;
    p->size = p->type == TAR_TYPE_FILE && m->size > 0 ? m->size : 0;
    p->mtime = m->meta.has_mtime ? m->meta.mtime : TARTIME2unixtime(&m->time);
    p->mode = member_mode(m, p->type);
    if (m->meta.has_owner) {
        p->uid = m->meta.uid;
        p->gid = m->meta.gid;
        p->uname = m->meta.uname;
        p->gname = m->meta.gname;
    }
    // What the plain fields cannot hold goes into pax records; the plain
    // field then holds what it can, for readers that know no pax.
    char probe[TAR_BLOCK] = {};
    if (!put_name(probe, p->name)) {
        if (utf8_text(p->name))
            pax_record(&p->pax, "path", p->name);
        else
            p->gnu_name = p->name;
    }
    if (p->linkname.size() > static_cast<size_t>(TAR_NAME_LEN)) {
        if (utf8_text(p->linkname))
            pax_record(&p->pax, "linkpath", p->linkname);
        else
            p->gnu_link = p->linkname;
    }
    if (p->uid < 0 || p->uid > OCTAL7_MAX) pax_record(&p->pax, "uid", std::to_string(p->uid));
    if (p->gid < 0 || p->gid > OCTAL7_MAX) pax_record(&p->pax, "gid", std::to_string(p->gid));
    if (p->uname.size() > OWNER_NAME_MAX) pax_record(&p->pax, "uname", p->uname);
    if (p->gname.size() > OWNER_NAME_MAX) pax_record(&p->pax, "gname", p->gname);
    if (p->mtime < 0 || p->mtime > OCTAL11_MAX) pax_record(&p->pax, "mtime", std::to_string(p->mtime));
    if (p->size > OCTAL11_MAX) pax_record(&p->pax, "size", std::to_string(p->size));
    // Owner names that are not UTF-8 and too long for their fields: the
    // records say that their texts are bytes.
    if (!p->pax.empty() && !utf8_text(p->uname + p->gname))
        p->pax = pax_record_text("hdrcharset", "BINARY") + p->pax;
    return true;
}

int64_t clamp(int64_t v, int64_t hi) { return v < 0 ? 0 : v > hi ? hi : v; }

void put_plain_header(char* b, const HeaderPlan& p) {
    if (!put_name(b, p.name)) std::memcpy(b, p.name.data(), TAR_NAME_LEN);
    put_octal(b + TAR_MODE_OFF, p.mode, 8);
    put_octal(b + TAR_UID_OFF, clamp(p.uid, OCTAL7_MAX), 8);
    put_octal(b + TAR_GID_OFF, clamp(p.gid, OCTAL7_MAX), 8);
    put_octal(b + TAR_SIZE_OFF, clamp(p.size, OCTAL11_MAX), 12);
    put_octal(b + TAR_MTIME_OFF, clamp(p.mtime, OCTAL11_MAX), 12);
    b[TAR_TYPE_OFF] = p.type;
    std::memcpy(b + TAR_LINKNAME_OFF, p.linkname.data(),
                p.linkname.size() < static_cast<size_t>(TAR_NAME_LEN) ? p.linkname.size() : TAR_NAME_LEN);
    std::memcpy(b + TAR_UNAME_OFF, p.uname.data(), p.uname.size() <= OWNER_NAME_MAX ? p.uname.size() : 0);
    std::memcpy(b + TAR_GNAME_OFF, p.gname.data(), p.gname.size() <= OWNER_NAME_MAX ? p.gname.size() : 0);
    put_octal(b + TAR_DEVMAJOR_OFF, 0, 8);
    put_octal(b + TAR_DEVMINOR_OFF, 0, 8);
    finish_block(b);
}

// The extended header that goes before the member: its block, then the
// records padded to whole blocks.
std::string pax_blocks(const HeaderPlan& p) {
    std::string out(TAR_BLOCK, '\0');
    char* b = &out[0];
    std::string leaf = p.name;
    while (leaf.size() > 1 && leaf.back() == '/') leaf.pop_back();
    const size_t slash = leaf.find_last_of('/');
    if (slash != std::string::npos) leaf = leaf.substr(slash + 1);
    std::string name = "PaxHeaders/" + leaf;
    if (name.size() > static_cast<size_t>(TAR_NAME_LEN)) name.resize(TAR_NAME_LEN);
    std::memcpy(b, name.data(), name.size());
    put_octal(b + TAR_MODE_OFF, DEFAULT_FILE_MODE, 8);
    put_octal(b + TAR_UID_OFF, 0, 8);
    put_octal(b + TAR_GID_OFF, 0, 8);
    put_octal(b + TAR_SIZE_OFF, static_cast<int64_t>(p.pax.size()), 12);
    put_octal(b + TAR_MTIME_OFF, clamp(p.mtime, OCTAL11_MAX), 12);
    b[TAR_TYPE_OFF] = TAR_TYPE_PAX;
    put_octal(b + TAR_DEVMAJOR_OFF, 0, 8);
    put_octal(b + TAR_DEVMINOR_OFF, 0, 8);
    finish_block(b);
    out += p.pax;
    out.resize((out.size() + TAR_BLOCK - 1) / TAR_BLOCK * TAR_BLOCK, '\0');
    return out;
}

// A GNU long-name record: a header named ././@LongLink, then the text and
// its NUL padded to whole blocks.
std::string gnu_long_blocks(char type, const std::string& text) {
    std::string out(TAR_BLOCK, '\0');
    char* b = &out[0];
    std::memcpy(b, "././@LongLink", 13);
    put_octal(b + TAR_MODE_OFF, 0, 8);
    put_octal(b + TAR_UID_OFF, 0, 8);
    put_octal(b + TAR_GID_OFF, 0, 8);
    put_octal(b + TAR_SIZE_OFF, static_cast<int64_t>(text.size() + 1), 12);
    put_octal(b + TAR_MTIME_OFF, 0, 12);
    b[TAR_TYPE_OFF] = type;
    finish_block(b);
    out += text;
    out += '\0';
    out.resize((out.size() + TAR_BLOCK - 1) / TAR_BLOCK * TAR_BLOCK, '\0');
    return out;
}

}  // namespace

int32_t UNIXTARFILE::constru_head(TARMEMBER* m, int32_t, ArchiveBlock* out) {
    std::string blocks;
    // A member copied from a tar archive under the name it was read with
    // keeps its headers exactly as they were (extension records, owner,
    // fields this writer would not make).
    if (!m->meta.raw_header.empty() && m->meta.raw_name == m->name && m->meta.raw_size == m->size) {
        blocks = m->meta.raw_header;
    } else if (m->meta.sparse) {
        // Its map is in the headers it was read with: a header made anew
        // would hold none, and the member would come back as a plain file of
        // its stored pieces.
        eng_printf(
            "qxeng: %s: a sparse member whose tar header would have to be made anew, which this engine "
            "cannot do: not written.\n",
            m->name);
        engine_state->error = ERR_METHOD;
        if (out) out->reset();
        return 0;
    } else {
        // Global headers read before the member (or put before it by the
        // update) go before its new header: they hold for what follows.
        blocks = m->meta.raw_header.substr(0, leading_global_headers(m->meta.raw_header));
        HeaderPlan plan;
        if (!plan_header(m, &plan)) {
            eng_printf("qxeng: %s: no name a tar header could hold, not added.\n", m->name);
            engine_state->error = ERR_OVERFLOW;
            if (out) out->reset();
            return 0;
        }
        if (!plan.gnu_name.empty()) blocks += gnu_long_blocks(TAR_TYPE_GNU_LONG_NAME, plan.gnu_name);
        if (!plan.gnu_link.empty()) blocks += gnu_long_blocks(TAR_TYPE_GNU_LONG_LINK, plan.gnu_link);
        if (!plan.pax.empty()) blocks += pax_blocks(plan);
        std::string head(TAR_BLOCK, '\0');
        put_plain_header(&head[0], plan);
        blocks += head;
    }
    if (!out) return static_cast<int32_t>(blocks.size());
    ArchiveBlock block = make_archive_block(blocks.size(), "unixtar");
    std::memcpy(block.get(), blocks.data(), blocks.size());
    *out = std::move(block);
    return static_cast<int32_t>(blocks.size());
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
