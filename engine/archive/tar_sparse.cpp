/*
 * Builds the piece map of a sparse member from octal entries in old GNU headers, from pax records,
 * or from decimal lines at the front of the member's data. Pax records gather one by one in a
 * PaxSparse, and finish_pax_sparse turns that into the final map and size, so it has to run after
 * the last record. These readers check numbers and counts; order, overlap and total length are
 * left to sparse_map_fits, which the caller runs on the finished map.
 */
#include "archive/tar_sparse.h"

#include "archive/read_buffer.h"
#include "archive/tar_header.h"
#include "archive/unix_tar.h"

namespace {

// More pieces than this are damage (a map of gigabytes would be read first).
constexpr int64_t SPARSE_PIECES_MAX = 1 << 20;
constexpr int GNU_ENTRY_LEN = 24;  // offset and length, 12 octal bytes each

bool add_piece(SparseMap* map, int64_t offset, int64_t length) {
    if (offset < 0 || length < 0 || static_cast<int64_t>(map->size()) >= SPARSE_PIECES_MAX) return false;
    map->emplace_back(offset, length);
    return true;
}

// The entries of one block part; false at damage. *ended when an empty
// entry ends the map early.
bool gnu_entries(const unsigned char* at, int count, SparseMap* map) {
    for (int i = 0; i < count; ++i) {
        const unsigned char* e = at + i * GNU_ENTRY_LEN;
        // A slot with both fields blank ends the list. That counts as success, and the caller
        // still goes by the block's own extension flag.
        if (e[0] == 0 && e[12] == 0) break;
        int64_t offset = 0, length = 0;
        if (!tar_number(e, 12, &offset) || !tar_number(e + 12, 12, &length)) return false;
        if (!add_piece(map, offset, length)) return false;
    }
    return true;
}

}  // namespace

bool pax_sparse_record(const std::string& key, const std::string& value, PaxSparse* s) {
    s->present = true;
    // The caller has already matched the 11-byte prefix; substr would throw on a shorter key.
    const std::string k = key.substr(11);  // after "GNU.sparse."
    int64_t n = 0;
    if (k == "name") {
        s->name = value;
        return true;
    }
    if (k == "map") {
        // "offset,length,offset,length..."
        size_t pos = 0;
        std::vector<int64_t> numbers;
        // For "0,512" the second pass finds no comma, takes 512 and sets pos to 6, past the size
        // of 5, which ends the loop.
        while (pos <= value.size() && !value.empty()) {
            size_t comma = value.find(',', pos);
            if (comma == std::string::npos) comma = value.size();
            if (!parse_decimal(value.substr(pos, comma - pos), &n)) return false;
            numbers.push_back(n);
            if (static_cast<int64_t>(numbers.size()) > 2 * SPARSE_PIECES_MAX) return false;
            pos = comma + 1;
        }
        if (numbers.size() % 2 != 0) return false;
        // A full list replaces the pieces gathered from earlier records instead of adding to them.
        s->map.clear();
        for (size_t i = 0; i < numbers.size(); i += 2)
            if (!add_piece(&s->map, numbers[i], numbers[i + 1])) return false;
        return true;
    }
    if (k != "size" && k != "realsize" && k != "numblocks" && k != "offset" && k != "numbytes" &&
        k != "major" && k != "minor")
        return true;  // a record this reader does not need
    if (!parse_decimal(value, &n)) return false;
    if (k == "size" || k == "realsize")
        s->real_size = n;
    else if (k == "numblocks")
        s->numblocks = n;
    else if (k == "major")
        s->major = n;
    else if (k == "minor")
        s->minor = n;
    else if (k == "offset")
        s->pending_offset = n;
    else {  // numbytes: closes the pair its offset began
        // -1 means that no offset is waiting. Resetting to it below keeps one offset from serving
        // two lengths.
        if (s->pending_offset < 0) return false;
        if (!add_piece(&s->map, s->pending_offset, n)) return false;
        s->pending_offset = -1;
    }
    return true;
}

bool read_old_gnu_sparse(TARFILE* a, const unsigned char* header, SparseMap* map, int64_t* real_size,
                         std::string* raw) {
    if (!gnu_entries(header + GNU_SPARSE_OFF, GNU_SPARSE_ENTRIES, map)) return false;
    if (!tar_number(header + GNU_REALSIZE_OFF, 12, real_size)) return false;
    bool extended = header[GNU_IS_EXTENDED_OFF] != 0;
    unsigned char block[TAR_BLOCK];
    // Each extension block says whether another follows. The loop leaves the archive just after
    // the last one, where the member's data begins.
    while (extended) {
        if (tar_read(block, 1, TAR_BLOCK, a, "sparse") < TAR_BLOCK) return false;
        raw->append(reinterpret_cast<const char*>(block), TAR_BLOCK);
        if (!gnu_entries(block, GNU_EXT_ENTRIES, map)) return false;
        extended = block[GNU_EXT_IS_EXTENDED_OFF] != 0;
    }
    return true;
}

bool finish_pax_sparse(TARFILE* a, PaxSparse* s, SparseMap* map, int64_t* real_size, int64_t* map_bytes,
                       std::string* raw) {
    *map_bytes = 0;
    if (s->major == 1) {
        // Decimal numbers, one a line: the count of pieces, then each
        // piece's offset and length; padded to a whole block.
        std::vector<int64_t> numbers;
        // Lives outside the block loop because a number may start in one block and end in the
        // next.
        std::string digits;
        int64_t wanted = -1;
        unsigned char block[TAR_BLOCK];
        // The count is unknown until the first line is read. A count of 2 then asks for 5 numbers:
        // itself and two pairs.
        while (wanted < 0 || static_cast<int64_t>(numbers.size()) < 2 * wanted + 1) {
            if (tar_read(block, 1, TAR_BLOCK, a, "sparse") < TAR_BLOCK) return false;
            raw->append(reinterpret_cast<const char*>(block), TAR_BLOCK);
            *map_bytes += TAR_BLOCK;
            for (int i = 0;
                 i < TAR_BLOCK && (wanted < 0 || static_cast<int64_t>(numbers.size()) < 2 * wanted + 1);
                 ++i) {
                if (block[i] != '\n') {
                    if (block[i] < '0' || block[i] > '9' || digits.size() > 20) return false;
                    digits += static_cast<char>(block[i]);
                    continue;
                }
                int64_t n = 0;
                if (!parse_decimal(digits, &n)) return false;
                digits.clear();
                numbers.push_back(n);
                if (numbers.size() == 1) {
                    // Checked before use, since the count decides how many more blocks are read.
                    if (n > SPARSE_PIECES_MAX) return false;
                    wanted = n;
                }
            }
        }
        s->map.clear();
        for (size_t i = 1; i + 1 < numbers.size(); i += 2)
            if (!add_piece(&s->map, numbers[i], numbers[i + 1])) return false;
    } else if (s->pending_offset >= 0) {
        return false;  // an offset without its length
    }
    // Still -1 when no record gave the file's size.
    if (s->real_size < 0) return false;
    *real_size = s->real_size;
    *map = std::move(s->map);
    return true;
}

bool sparse_map_fits(const SparseMap& map, int64_t stored, int64_t real_size) {
    int64_t end = 0, total = 0;
    for (const auto& piece : map) {
        // Comparing with real_size minus the offset avoids a sum that could overflow. With
        // real_size 5000, pieces (0, 512) and (4096, 100) pass, and stored must be 612.
        if (piece.first < end || piece.second < 0 || piece.first > real_size ||
            piece.second > real_size - piece.first)
            return false;
        end = piece.first + piece.second;
        total += piece.second;
    }
    return total == stored;
}
