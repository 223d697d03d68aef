/*
 * Decodes the fields of a Unix tar header block, verifies its checksum and parses the decimal
 * numbers of pax records. Parsing the fields does not look at the checksum, so a caller has to
 * test that separately before relying on them.
 */
#include "archive/tar_header.h"

#include <cstring>

namespace {

constexpr int TAR_BLOCK_LEN = 512;

bool base256(const unsigned char* f, int len, int64_t* out) {
    // Negative when the top two bits are 11. Values beyond 63 bits are refused.
    const bool negative = (f[0] & 0x40) != 0;
    // Starting from all ones extends the sign: a field of 0xFF bytes throughout gives -1. The
    // first byte adds only its low six bits, as the upper two are the base-256 mark and the sign.
    uint64_t v = negative ? ~uint64_t{0} : 0;
    v = (v << 6) | (f[0] & 0x3F);
    for (int i = 1; i < len; ++i) {
        // The top nine bits must be alike before the shift by eight, so that the bits lost are
        // mere copies of the sign and the sign itself survives.
        if ((v >> 55) != 0 && (v >> 55) != 0x1FF) return false;
        v = (v << 8) | f[i];
    }
    *out = static_cast<int64_t>(v);
    return true;
}

}  // namespace

std::string tar_field_text(const unsigned char* p, int len) {
    int n = 0;
    while (n < len && p[n]) ++n;
    // A field may fill its whole width without a NUL, so the length is passed explicitly.
    return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
}

int64_t tar_checksum(const unsigned char* block, bool signed_bytes) {
    int64_t sum = 0;
    for (int i = 0; i < TAR_BLOCK_LEN; ++i) {
        unsigned char c = (i >= TAR_CHKSUM_OFF && i < TAR_CHKSUM_OFF + TAR_CHKSUM_LEN) ? ' ' : block[i];
        // The two sums differ only for bytes from 0x80 up, each of which counts 256 less when
        // signed.
        sum += signed_bytes ? static_cast<int64_t>(static_cast<signed char>(c)) : c;
    }
    return sum;
}

bool tar_number(const unsigned char* f, int len, int64_t* out) {
    if (f[0] & 0x80) return base256(f, len, out);
    int i = 0;
    while (i < len && f[i] == ' ') ++i;
    // A field without digits, only spaces or NULs, reads as 0 and is not an error. "0000644" gives
    // 420.
    int64_t v = 0;
    int digits = 0;
    for (; i < len && f[i] >= '0' && f[i] <= '7'; ++i, ++digits) {
        // Tested before the shift, so three more bits always fit.
        if (v > (INT64_MAX >> 3)) return false;
        v = (v << 3) | (f[i] - '0');
    }
    // After the digits only terminators may follow.
    for (; i < len; ++i)
        if (f[i] != ' ' && f[i] != '\0') return false;
    (void)digits;
    *out = v;
    return true;
}

bool tar_checksum_ok(const unsigned char* block) {
    int64_t stored;
    // A checksum in base-256 is refused here, because tar_number would accept it.
    if (block[TAR_CHKSUM_OFF] & 0x80) return false;
    if (!tar_number(block + TAR_CHKSUM_OFF, TAR_CHKSUM_LEN, &stored)) return false;
    return stored == tar_checksum(block, true) || stored == tar_checksum(block, false);
}

bool tar_parse_fields(const unsigned char* b, TarFields* out) {
    if (!tar_number(b + TAR_SIZE_OFF, 12, &out->size)) return false;
    if (!tar_number(b + TAR_MTIME_OFF, 12, &out->mtime)) return false;
    out->typeflag = static_cast<char>(b[TAR_TYPE_OFF]);
    if (!tar_number(b + TAR_MODE_OFF, 8, &out->mode)) out->mode = 0;
    if (!tar_number(b + TAR_UID_OFF, 8, &out->uid)) out->uid = 0;
    if (!tar_number(b + TAR_GID_OFF, 8, &out->gid)) out->gid = 0;
    // Five bytes match both the POSIX and the old GNU magic, as both hold owner names. With
    // neither, uname and gname keep what the caller's struct held.
    if (std::memcmp(b + TAR_MAGIC_OFF, "ustar", 5) == 0) {
        out->uname = tar_field_text(b + TAR_UNAME_OFF, TAR_OWNER_NAME_LEN);
        out->gname = tar_field_text(b + TAR_GNAME_OFF, TAR_OWNER_NAME_LEN);
    }
    out->name = tar_field_text(b, TAR_NAME_LEN);
    out->linkname = tar_field_text(b + TAR_LINKNAME_OFF, TAR_NAME_LEN);
    // POSIX ustar ("ustar" NUL): the prefix field holds the leading part of a
    // long name. Old GNU headers ("ustar  ") use those bytes for other things.
    if (std::memcmp(b + TAR_MAGIC_OFF, "ustar", 6) == 0) {
        std::string prefix = tar_field_text(b + TAR_PREFIX_OFF, TAR_PREFIX_LEN);
        if (!prefix.empty()) out->name = prefix + "/" + out->name;
    }
    return true;
}

bool parse_decimal(const std::string& text, int64_t* out) {
    int64_t v = 0;
    size_t i = 0;
    if (text.empty()) return false;
    for (; i < text.size() && text[i] != '.'; ++i) {
        // The bound leaves room for one more digit up to 9, so v * 10 + 9 cannot overflow.
        if (text[i] < '0' || text[i] > '9' || v > (INT64_MAX - 9) / 10) return false;
        v = v * 10 + (text[i] - '0');
    }
    // Text such as ".5" has no whole part and fails, while "12.5" gives 12; what follows the point
    // is not examined.
    if (i == 0) return false;
    *out = v;
    return true;
}

bool parse_signed_decimal(const std::string& text, int64_t* out) {
    if (!text.empty() && text[0] == '-') {
        int64_t v = 0;
        // A second sign fails in parse_decimal. Dropping the fraction rounds towards zero: "-1.5"
        // gives -1.
        if (!parse_decimal(text.substr(1), &v)) return false;
        *out = -v;
        return true;
    }
    return parse_decimal(text, out);
}
