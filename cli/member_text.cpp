/*
 * Formats an archive member as one line of text, in a short form with the kind as a number and a
 * long form with the kind in words. The long line is put together from small helpers that each
 * turn one property into a column, and the header repeats the same column widths, so the two must
 * change together. Names and link targets are appended as strings after the fixed-size part, so
 * their length is not bound by the buffers.
 */
#include "member_text.h"

#include <cstdio>

#include "archive/tar_member.h"
#include "core/printable.h"
#include "osdep/paths.h"

namespace {

constexpr uint32_t ATTR_DIRECTORY = 0x10;

// Either sign is enough: the attribute bit, or a name that ends in a path separator. The cast
// keeps bytes above 127 from becoming negative where char is signed.
bool names_directory(const TARMEMBER& m) {
    if (m.attr & ATTR_DIRECTORY) return true;
    const std::string name = m.name;
    return !name.empty() && is_path_separator(static_cast<unsigned char>(name.back()));
}

const char* kind_words(const TARMEMBER& m) {
    switch (m.nm1 & NM1_KIND_MASK) {
        case NM1_HARD_LINK: return "hard link";
        case NM1_SYMLINK: return "symlink";
        case NM1_CONTINUED: return "part";
        case NM1_FINAL_PART: return "last part";
        case NM1_NO_DATA: return names_directory(m) ? "directory" : "entry";
        case NM1_WHOLE: return names_directory(m) ? "directory" : "file";
        default: return "unknown";
    }
}

// The DOS attribute letters, "-" for each bit that is clear.
std::string attribute_letters(uint32_t attr) {
    // The letter at index n stands for bit n, so 0x21 gives "r----a".
    static const char LETTERS[] = "rhsvda";
    std::string text;
    for (int bit = 0; bit < 6; ++bit) text += (attr & (1u << bit)) ? LETTERS[bit] : '-';
    return text;
}

// The stored size as a share of the file size: 250 bytes stored for 1000 gives "25%". Empty files
// get a dash, which also avoids a division by zero, as do links, parts and other kinds that are
// not whole.
std::string ratio_text(const TARMEMBER& m) {
    if (m.size_of_file <= 0 || (m.nm1 & NM1_KIND_MASK) != NM1_WHOLE) return "-";
    char text[16];
    const double percent = 100.0 * static_cast<double>(m.size) / static_cast<double>(m.size_of_file);
    std::snprintf(text, sizeof text, "%.0f%%", percent);
    return text;
}

// Empty for members that are not links, so both line functions can append it without a test.
std::string link_suffix(const TARMEMBER& m) {
    const int32_t kind = m.nm1 & NM1_KIND_MASK;
    if (kind != NM1_HARD_LINK && kind != NM1_SYMLINK) return "";
    return " -> " + printable_name(m.linkname);
}

std::string method_text(const TARMEMBER& m) { return (m.nm1 & NM1_COMPRESSED) ? "lh5" : "-"; }

// What the member's record says of its check values (the listing does not
// read the data, qxeng v does): "crc" when it carries them, "-" for members
// written without them and every Unix tar member.
std::string check_text(const TARMEMBER& m) {
    return m.meta.has_part_crc || m.meta.has_file_crc ? "crc" : "-";
}

// The POSIX mode where the member carries one, else the DOS attributes.
std::string attribute_text(const TARMEMBER& m) {
    if (!m.meta.has_mode) return attribute_letters(m.attr);
    char text[16];
    // The mask keeps 16 bits, which fit six octal digits and so the column: 0100644 is shown as
    // 100644.
    std::snprintf(text, sizeof text, "%06o", static_cast<unsigned>(m.meta.mode & 0177777));
    return text;
}

}  // namespace

std::string short_listing_line(const TARMEMBER& m) {
    const TARTIME& t = m.time;
    char head[96];
    // The month is stored counting from 0, hence the 1 added.
    std::snprintf(head, sizeof head, "%5ld %10ld %10ld %04d-%02d-%02d %02d:%02d:%02d ",
                  static_cast<long>(m.nm1), static_cast<long>(m.size), static_cast<long>(m.size_of_file),
                  t.year, t.month + 1, t.day, t.hour, t.minute, t.second);
    return head + printable_name(m.name) + link_suffix(m) + "\n";
}

std::string long_listing_header() {
    char head[160];
    std::snprintf(head, sizeof head, "%-10s %-6s %-6s %10s %10s %5s %-19s %-5s %s\n", "kind", "attrs",
                  "method", "stored", "size", "ratio", "date", "check", "name");
    return head;
}

std::string long_listing_line(const TARMEMBER& m) {
    const TARTIME& t = m.time;
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month + 1, t.day, t.hour,
                  t.minute, t.second);
    char head[192];
    // The temporary strings behind the c_str calls live until this statement ends, so the pointers
    // stay valid for snprintf.
    std::snprintf(head, sizeof head, "%-10s %-6s %-6s %10ld %10ld %5s %-19s %-5s ", kind_words(m),
                  attribute_text(m).c_str(), method_text(m).c_str(), static_cast<long>(m.size),
                  static_cast<long>(m.size_of_file), ratio_text(m).c_str(), date, check_text(m).c_str());
    return head + printable_name(m.name) + link_suffix(m) + "\n";
}
