#include "pass/sparse_expand.h"

#include <cerrno>
#include <fcntl.h>
#include <vector>

#include "osdep/file_io.h"

namespace {

constexpr int64_t CHUNK = 1 << 16;

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) qx_close(fd);
    }
};

int io_error() { return errno ? errno : EIO; }

bool read_at(int fd, int64_t at, char* buf, int64_t n) {
    if (qx_lseek(fd, at, SEEK_SET) != at) return false;
    return qx_read(fd, buf, static_cast<size_t>(n)) == n;
}

bool write_at(int fd, int64_t at, const char* buf, int64_t n) {
    if (qx_lseek(fd, at, SEEK_SET) != at) return false;
    return qx_write(fd, buf, static_cast<size_t>(n)) == n;
}

// Moves n bytes from from to the higher offset to, the last chunk first, so
// that overlapping ranges are copied whole.
bool move_up(int fd, int64_t from, int64_t to, int64_t n, std::vector<char>& buf) {
    int64_t left = n;
    while (left > 0) {
        const int64_t len = left < CHUNK ? left : CHUNK;
        left -= len;
        if (!read_at(fd, from + left, buf.data(), len) || !write_at(fd, to + left, buf.data(), len))
            return false;
    }
    return true;
}

bool zero_range(int fd, int64_t from, int64_t to, std::vector<char>& zeros) {
    for (int64_t at = from; at < to;) {
        const int64_t len = to - at < CHUNK ? to - at : CHUNK;
        if (!write_at(fd, at, zeros.data(), len)) return false;
        at += len;
    }
    return true;
}

}  // namespace

int expand_sparse_file(const char* path, const MemberMeta& meta) {
    Fd f{qx_open(path, O_RDWR)};
    if (f.fd < 0) return io_error();
    const auto& map = meta.sparse_map;
    std::vector<int64_t> stored_at(map.size());
    int64_t stored = 0;
    for (size_t i = 0; i < map.size(); ++i) {
        stored_at[i] = stored;
        stored += map[i].second;
    }
    std::vector<char> buf(CHUNK);
    errno = 0;
    // Each piece goes no lower than where it is stored: the last one moves
    // first and no move overwrites a piece still to be moved.
    for (size_t i = map.size(); i-- > 0;)
        if (map[i].first != stored_at[i] && !move_up(f.fd, stored_at[i], map[i].first, map[i].second, buf))
            return io_error();
    // Below the end of the stored bytes the gaps still hold stored data;
    // beyond it they were never written and read as zeros.
    std::vector<char> zeros(CHUNK, '\0');
    int64_t at = 0;
    for (const auto& piece : map) {
        const int64_t gap_end = piece.first < stored ? piece.first : stored;
        if (at < gap_end && !zero_range(f.fd, at, gap_end, zeros)) return io_error();
        at = piece.first + piece.second;
    }
    if (at < stored && !zero_range(f.fd, at, stored, zeros)) return io_error();
    if (qx_ftruncate(f.fd, meta.sparse_size) != 0) return io_error();
    return 0;
}
