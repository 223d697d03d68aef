/*
 * Writes a member's extra data (exact time, mode, check values, link target) as " x=value" text
 * and reads such text back into the record. A member that needs none of it yields an empty string.
 * The header check is produced apart from the other fields because it covers the bytes before it,
 * so those must be final first. Link targets are escaped so that they contain no space, the
 * separator on which parsing relies.
 */
#include "archive/rirazo_fields.h"

#include <cstdio>
#include <cstring>

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Exactly eight hexadecimal digits.
bool parse_crc(const std::string& v, uint32_t* out) {
    // The length test also bounds the shifts below: eight digits of four bits fill the 32 bits
    // exactly.
    if (v.size() != 8) return false;
    uint32_t x = 0;
    for (char c : v) {
        const int d = hex_digit(c);
        if (d < 0) return false;
        x = x << 4 | static_cast<uint32_t>(d);
    }
    *out = x;
    return true;
}

bool parse_signed(const std::string& v, int64_t* out) {
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
    // At most 18 digits are taken, and 999999999999999999 fits in an int64_t, so neither the loop
    // nor the negation can overflow. Empty text and a lone sign fail here too.
    if (i == v.size() || v.size() - i > 18) return false;
    int64_t x = 0;
    for (; i < v.size(); ++i) {
        if (v[i] < '0' || v[i] > '9') return false;
        x = x * 10 + (v[i] - '0');
    }
    *out = negative ? -x : x;
    return true;
}

bool parse_octal(const std::string& v, uint32_t* out) {
    // Seven octal digits make 21 bits, well within the 32 of the result.
    if (v.empty() || v.size() > 7) return false;
    uint32_t x = 0;
    for (char c : v) {
        if (c < '0' || c > '7') return false;
        x = x << 3 | static_cast<uint32_t>(c - '0');
    }
    *out = x;
    return true;
}

std::string crc_text(uint32_t crc) {
    // Eight digits and the NUL. The zero padding matters: 0x1f must become "0000001f", since
    // parse_crc refuses any other length.
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(crc));
    return buf;
}

}  // namespace

std::string encode_link_text(const char* text) {
    std::string out;
    // The bytes are read as unsigned because a sign-extended 0xC3 would print as FFFFFFC3 and be
    // cut to "%FF" by the four-byte buffer.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // The percent sign is escaped as well, so that decoding is unambiguous: "a b%" becomes
        // "a%20b%25".
        if (*p < 0x21 || *p == '%' || *p >= 0x7F) {
            char esc[4];
            std::snprintf(esc, sizeof esc, "%%%02X", *p);
            out += esc;
        } else {
            out += static_cast<char>(*p);
        }
    }
    return out;
}

bool decode_link_text(const std::string& text, std::string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *out += text[i];
            continue;
        }
        // Both digits must be present: in "%4", i + 2 is 2, which equals the size, so the text is
        // refused.
        if (i + 2 >= text.size()) return false;
        const int hi = hex_digit(text[i + 1]), lo = hex_digit(text[i + 2]);
        // "%00" is refused because the target is kept as a NUL-terminated string and would end
        // early there.
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
        *out += static_cast<char>(hi << 4 | lo);
        i += 2;
    }
    return true;
}

std::string rirazo_fields(const TARMEMBER& m, int32_t part_len, bool measuring) {
    const int32_t kind = m.nm1 & NM1_KIND_MASK;
    std::string s;
    // Room for the longest time: " t=" with the 20 characters of -9223372036854775808 and a NUL
    // takes 24 bytes.
    char buf[40];
    // Every member we add carries its exact time; a record without one (a
    // member of an older archive, or one made by hand) stays in the plain
    // format, byte for byte, unless it names a link target, which the plain
    // format cannot hold.
    const bool link_target = (kind == NM1_HARD_LINK || kind == NM1_SYMLINK) && m.linkname[0];
    if (!m.meta.has_mtime && !link_target) return s;
    // The part's check value is known only when the part is written; a
    // measured header counts it, so that the part never outgrows its room.
    if (part_len > 0 && (m.meta.has_part_crc || measuring)) s += " c=" + crc_text(m.meta.part_crc);
    // Other kinds of part leave the file's check value out even when the record holds one.
    if ((kind == NM1_WHOLE || kind == NM1_FINAL_PART) && m.meta.has_file_crc)
        s += " f=" + crc_text(m.meta.file_crc);
    if (m.meta.has_mtime) {
        std::snprintf(buf, sizeof buf, " t=%lld", static_cast<long long>(m.meta.mtime));
        s += buf;
    }
    if (m.meta.has_mode) {
        std::snprintf(buf, sizeof buf, " m=%o", static_cast<unsigned>(m.meta.mode));
        s += buf;
    }
    if (link_target) s += " l=" + encode_link_text(m.linkname);
    return s;
}

std::string rirazo_header_check(uint32_t crc) { return " h=" + crc_text(crc); }

bool parse_rirazo_fields(const char* text, TARMEMBER* m, size_t* header_check_at, uint32_t* header_check) {
    *header_check_at = std::string::npos;
    const char* p = text;
    // A malformed field does not end the loop: the fields after it are still taken, and only the
    // result reports the failure.
    bool ok = true;
    while (*p) {
        if (*p != ' ') {
            ++p;
            continue;
        }
        const char* field = p;
        ++p;
        const char* end = p;
        while (*end && *end != ' ') ++end;
        // Only " x=value" is a field; anything else is left alone.
        if (end - p >= 2 && p[0] >= 'a' && p[0] <= 'z' && p[1] == '=') {
            const std::string value(p + 2, end);
            MemberMeta& meta = m->meta;
            switch (p[0]) {
                // The parse stands to the left of "&& ok" so that it runs even after an earlier
                // failure. Its result also sets the presence flag, so a malformed value clears the
                // flag, even one set by an earlier field of the same letter.
                case 'c': ok = (meta.has_part_crc = parse_crc(value, &meta.part_crc)) && ok; break;
                case 'f': ok = (meta.has_file_crc = parse_crc(value, &meta.file_crc)) && ok; break;
                case 't': ok = (meta.has_mtime = parse_signed(value, &meta.mtime)) && ok; break;
                case 'm': ok = (meta.has_mode = parse_octal(value, &meta.mode)) && ok; break;
                case 'l': {
                    std::string link;
                    // The size must stay below the buffer's, since the copy below includes the
                    // NUL. On failure the record's link name is left as it was.
                    if (!decode_link_text(value, &link) || link.size() >= sizeof m->linkname) {
                        ok = false;
                        break;
                    }
                    std::memcpy(m->linkname, link.c_str(), link.size() + 1);
                    break;
                }
                // The offset is that of the space before the letter, so the text up to it is what
                // precedes the field: " t=5 h=0000001f" gives 4. It is set even when the value is
                // malformed.
                case 'h':
                    *header_check_at = static_cast<size_t>(field - text);
                    ok = parse_crc(value, header_check) && ok;
                    break;
                default: break;  // a letter of a later writer
            }
        }
        p = end;
    }
    return ok;
}
