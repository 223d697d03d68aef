#include "archive/archive_start.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "archive/read_buffer.h"
#include "archive/tar_file.h"
#include "osdep/file_io.h"

namespace {

constexpr unsigned char ELF_MAGIC[4] = {0x7F, 'E', 'L', 'F'};
constexpr int ELF_CLASS32 = 1, ELF_CLASS64 = 2;
constexpr int ELF_LITTLE = 1, ELF_BIG = 2;
constexpr size_t ELF64_HEADER = 64, ELF32_HEADER = 52;
constexpr uint32_t MAX_PROGRAM_HEADERS = 4096;

uint64_t get(const unsigned char* p, int n, bool big) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
        int k = big ? i : n - 1 - i;
        v = (v << 8) | p[k];
    }
    return v;
}

bool read_at(TARFILE* a, int64_t pos, void* buf, size_t n) {
    if (tar_lseek(a, pos, SEEK_SET) < 0) return false;
    return tar_read(buf, 1, n, a, "") == static_cast<long>(n);
}

// Reads n bytes at pos of the file being looked at; false when they are not
// all there.
using ReadAt = std::function<bool(int64_t pos, void* buf, size_t n)>;

// Sums of untrusted header numbers; anything past 2^62 is no real image.
constexpr uint64_t IMAGE_LIMIT = uint64_t{1} << 62;
uint64_t end_of(uint64_t offset, uint64_t count, uint64_t size) {
    if (offset > IMAGE_LIMIT || count > IMAGE_LIMIT / (size ? size : 1)) return IMAGE_LIMIT;
    return std::min(IMAGE_LIMIT, offset + count * size);
}

int64_t elf_end(const ReadAt& read_bytes) {
    unsigned char h[ELF64_HEADER];
    if (!read_bytes(0, h, ELF32_HEADER) || std::memcmp(h, ELF_MAGIC, 4) != 0) return -1;
    const bool is64 = h[4] == ELF_CLASS64;
    if (!is64 && h[4] != ELF_CLASS32) return -1;
    if (h[5] != ELF_LITTLE && h[5] != ELF_BIG) return -1;
    const bool big = h[5] == ELF_BIG;
    if (is64 && !read_bytes(0, h, ELF64_HEADER)) return -1;

    uint64_t phoff, shoff, phentsize, phnum, shentsize, shnum;
    if (is64) {
        phoff = get(h + 32, 8, big);
        shoff = get(h + 40, 8, big);
        phentsize = get(h + 54, 2, big);
        phnum = get(h + 56, 2, big);
        shentsize = get(h + 58, 2, big);
        shnum = get(h + 60, 2, big);
    } else {
        phoff = get(h + 28, 4, big);
        shoff = get(h + 32, 4, big);
        phentsize = get(h + 42, 2, big);
        phnum = get(h + 44, 2, big);
        shentsize = get(h + 46, 2, big);
        shnum = get(h + 48, 2, big);
    }
    uint64_t end = is64 ? ELF64_HEADER : ELF32_HEADER;
    // Nothing needs the section table to run the program, so a damaged
    // offset goes unnoticed until it moves where the archive seems to begin.
    // Only its own shape vouches for it: its first entry is all zeros, as
    // every linker writes it. A table that is not there, or not so, leaves
    // the image's end unknown, and no archive is found after it.
    if (shnum) {
        const size_t min_sh = is64 ? 64 : 40;
        std::vector<unsigned char> first(
            shentsize >= min_sh && shentsize <= 256 ? static_cast<size_t>(shentsize) : 0);
        const bool sound = !first.empty() && shoff < IMAGE_LIMIT &&
                           read_bytes(static_cast<int64_t>(shoff), first.data(), first.size()) &&
                           std::all_of(first.begin(), first.end(), [](unsigned char c) { return c == 0; });
        end = sound ? std::max(end, end_of(shoff, shnum, shentsize)) : IMAGE_LIMIT;
    }
    const size_t min_ph = is64 ? 56 : 32;
    if (phnum && phnum <= MAX_PROGRAM_HEADERS && phentsize >= min_ph) {
        end = std::max(end, end_of(phoff, phnum, phentsize));
        std::vector<unsigned char> ph(static_cast<size_t>(phentsize));
        for (uint64_t i = 0; i < phnum; ++i) {
            if (!read_bytes(static_cast<int64_t>(phoff + i * phentsize), ph.data(), ph.size())) break;
            uint64_t off = is64 ? get(&ph[8], 8, big) : get(&ph[4], 4, big);
            uint64_t filesz = is64 ? get(&ph[32], 8, big) : get(&ph[16], 4, big);
            end = std::max(end, end_of(off, 1, filesz));
        }
    }
    return static_cast<int64_t>(std::min(end, IMAGE_LIMIT));
}

// The end of a PE image as the file holds it: past its header, its
// sections' raw data, a COFF symbol table with its string table (which
// mingw-w64 leaves in unstripped programs) and an attached signature,
// whichever ends last. -1 when the file holds no PE image (a DOS program).
constexpr uint32_t MZ_PE_OFFSET_FIELD = 0x3C;
constexpr uint32_t MAX_PE_SECTIONS = 4096;
int64_t pe_end(const ReadAt& read_bytes) {
    unsigned char field[4];
    if (!read_bytes(MZ_PE_OFFSET_FIELD, field, 4)) return -1;
    const uint64_t pe = get(field, 4, false);
    unsigned char h[24];
    if (pe > IMAGE_LIMIT || !read_bytes(static_cast<int64_t>(pe), h, sizeof h) ||
        std::memcmp(h, "PE\0\0", 4) != 0)
        return -1;
    const uint64_t sections = get(h + 6, 2, false);
    const uint64_t symbols_at = get(h + 12, 4, false);
    const uint64_t symbols = get(h + 16, 4, false);
    const uint64_t optional_size = get(h + 20, 2, false);
    const uint64_t table = pe + sizeof h + optional_size;
    if (sections > MAX_PE_SECTIONS) return static_cast<int64_t>(IMAGE_LIMIT);
    uint64_t end = end_of(table, sections, 40);
    unsigned char s[40];
    for (uint64_t i = 0; i < sections; ++i) {
        if (!read_bytes(static_cast<int64_t>(table + i * 40), s, sizeof s))
            return static_cast<int64_t>(IMAGE_LIMIT);
        const uint64_t raw_size = get(s + 16, 4, false), raw_at = get(s + 20, 4, false);
        if (raw_size) end = std::max(end, end_of(raw_at, 1, raw_size));
    }
    if (symbols_at) {
        // The string table follows the symbols, its first four bytes its size.
        const uint64_t strings = end_of(symbols_at, symbols, 18);
        if (strings >= IMAGE_LIMIT || !read_bytes(static_cast<int64_t>(strings), field, 4))
            return static_cast<int64_t>(IMAGE_LIMIT);
        end = std::max(end, end_of(strings, 1, get(field, 4, false)));
    }
    // The signature: data directory 4 of the optional header, whose
    // address is a file offset.
    unsigned char magic[2];
    if (optional_size >= 2 && read_bytes(static_cast<int64_t>(pe + sizeof h), magic, 2)) {
        const uint64_t directories = get(magic, 2, false) == 0x20B ? 112 : 96;
        if (optional_size >= directories + 5 * 8) {
            unsigned char entry[8];
            if (read_bytes(static_cast<int64_t>(pe + sizeof h + directories + 4 * 8), entry, 8) &&
                get(entry + 4, 4, false) != 0)
                end = std::max(end, end_of(get(entry, 4, false), 1, get(entry + 4, 4, false)));
        }
    }
    return static_cast<int64_t>(std::min(end, IMAGE_LIMIT));
}

}  // namespace

int64_t elf_image_end(TARFILE* a) {
    return elf_end([a](int64_t pos, void* buf, size_t n) { return read_at(a, pos, buf, n); });
}

int64_t archive_start_offset(TARFILE* a) {
    unsigned char magic[4] = {};
    if (tar_lseek(a, 0, SEEK_SET) < 0) return 0;
    long n = tar_read(magic, 1, 2, a, "");
    if (n == 2 && magic[0] == 'M' && magic[1] == 'Z') {
        unsigned char field[4];
        if (!read_at(a, MZ_START_FIELD, field, 4)) return 0;
        return static_cast<int64_t>(get(field, 4, false));
    }
    if (n == 2 && magic[0] == ELF_MAGIC[0] && magic[1] == ELF_MAGIC[1]) {
        int64_t end = elf_image_end(a);
        return end < 0 ? 0 : end;
    }
    return 0;
}

int64_t program_image_end(const char* path) {
    const int fd = qx_open(path, O_RDONLY);
    if (fd < 0) return -1;
    const int64_t size = qx_fd_size(fd);
    const ReadAt read_bytes = [fd](int64_t pos, void* buf, size_t n) {
        if (qx_lseek(fd, pos, SEEK_SET) != pos) return false;
        auto* p = static_cast<unsigned char*>(buf);
        while (n > 0) {
            const long got = qx_read(fd, p, n);
            if (got <= 0) return false;
            p += got;
            n -= static_cast<size_t>(got);
        }
        return true;
    };
    int64_t end = size;
    unsigned char magic[2] = {};
    if (size >= 0 && read_bytes(0, magic, 2)) {
        if (magic[0] == 'M' && magic[1] == 'Z') {
            // The start field names where the appended archive begins; a
            // program without one (0) carries nothing, and its file ends
            // where its image does. Bytes past a PE image with no start
            // field are a payload whose field was lost: the program is then
            // not bare, and its own damaged archive is what it reports.
            unsigned char field[4];
            if (!read_bytes(MZ_START_FIELD, field, 4)) {
                end = size;
            } else if (const uint64_t start = get(field, 4, false)) {
                end = static_cast<int64_t>(std::min(start, IMAGE_LIMIT));
            } else {
                const int64_t pe = pe_end(read_bytes);
                end = pe < 0 ? size : pe;
            }
        } else if (magic[0] == ELF_MAGIC[0] && magic[1] == ELF_MAGIC[1]) {
            const int64_t elf = elf_end(read_bytes);
            end = elf < 0 ? size : elf;
        }
    }
    qx_close(fd);
    return size < 0 ? -1 : end;
}
