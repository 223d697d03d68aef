/*
 * Recognises a packed archive by its leading bytes and hands back a stream on the unpacked data.
 * open_archive_file starts from the named file or a copy of the standard input and takes one turn
 * per layer: packed_method tells the packing, layer_limit sets the bound, and unpack_archive fills
 * a new temporary file that is the next turn's input. TempFile objects own these files between
 * turns, so an early return removes them; on success the last one passes to the stream and its
 * name to the caller.
 */
#include "archive/packed_archive.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/engine_state.h"
#include "core/errors.h"
#include "core/output.h"
#include "osdep/disk_space.h"
#include "osdep/file_io.h"
#include "osdep/fs_ops.h"
#include "osdep/temp_names.h"

namespace {

constexpr unsigned char GZIP_ID1 = 0x1F, GZIP_ID2 = 0x8B, COMPRESS_ID2 = 0x9D;
constexpr unsigned char XZ_MAGIC[6] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
constexpr unsigned char ZSTD_MAGIC[4] = {0x28, 0xB5, 0x2F, 0xFD};
constexpr int GZIP_FEXTRA = 0x04, GZIP_FNAME = 0x08, GZIP_FCOMMENT = 0x10;
// .tar.gz.gz and the like are unpacked layer by layer, up to this depth.
constexpr int MAX_LAYERS = 4;

int read_byte(int fd) {
    unsigned char c;
    // -1 keeps the end of the data or a failed read apart from a zero byte.
    return qx_read(fd, &c, 1) == 1 ? c : -1;
}

// Skips bytes up to and including a NUL, or to the end of the data.
void skip_text(int fd) {
    int c;
    while ((c = read_byte(fd)) > 0) {
    }
}

// A temporary file, removed again unless released.
struct TempFile {
    char name[PATH_BUF] = "";
    int fd = -1;
    bool create() {
        fd = make_temp_file(name, TEMP_TEMPLATE_PACKED);
        return fd >= 0;
    }
    // Clearing fd and name makes a second call harmless, so the destructor may follow an explicit
    // discard.
    void discard() {
        if (fd >= 0) qx_close(fd);
        fd = -1;
        if (name[0]) remove_file(name);
        name[0] = '\0';
    }
    ~TempFile() { discard(); }
};

bool copy_all(int in, int out) {
    char buf[1 << 16];
    long n;
    while ((n = qx_read(in, buf, sizeof buf)) > 0)
        if (qx_write(out, buf, static_cast<size_t>(n)) != n) return false;
    // The loop also stops on a read error; only n == 0 means that everything was copied.
    return n == 0;
}

void set_name(char* dst, size_t cap, const char* src) {
    if (cap) std::snprintf(dst, cap, "%s", src);
}

// Must not be 0, since layer_limit divides by it; set_unpack_ratio turns 0 into 1.
uint64_t ratio = UNPACK_RATIO_DEFAULT;

// The most that one layer may unpack to: what the temporary directory can
// hold, and for an inner layer also the ratio times its packed size.
uint64_t layer_limit(int layer, int fd) {
    char dir[PATH_BUF] = "";
    // Stays without bound when the temporary directory cannot be determined.
    uint64_t limit = UINT64_MAX;
    if (temp_directory(dir, sizeof dir) == 0) {
        const std::string probe = std::string(dir) + "/" + TEMP_TEMPLATE_PACKED;
        limit = disk_free_bytes(probe.c_str(), nullptr);
    }
    if (layer > 0) {
        const int64_t packed = qx_fd_size(fd);
        if (packed >= 0) {
            const uint64_t p = static_cast<uint64_t>(packed);
            // The division tests for overflow before multiplying: 5000 packed bytes at a ratio of
            // 100 give 500000, and a product too big for 64 bits becomes UINT64_MAX.
            const uint64_t bound = p > UINT64_MAX / ratio ? UINT64_MAX : p * ratio;
            if (bound < limit) limit = bound;
        }
    }
    return limit;
}

}  // namespace

// Moves the descriptor and does not put it back, so callers must seek before reading the data.
int packed_method(int fd) {
    if (qx_lseek(fd, 0, SEEK_SET) < 0) return PACK_NONE;
    unsigned char id[6] = {};
    const long got = qx_read(fd, id, sizeof id);
    if (got < 2) return PACK_NONE;
    if (got >= 4 && std::memcmp(id, "BZh", 3) == 0 && id[3] >= '1' && id[3] <= '9') return PACK_BZIP2;
    if (got == 6 && std::memcmp(id, XZ_MAGIC, sizeof XZ_MAGIC) == 0) return PACK_XZ;
    if (got >= 4 && std::memcmp(id, ZSTD_MAGIC, sizeof ZSTD_MAGIC) == 0) return PACK_ZSTD;
    if (id[0] == GZIP_ID1 && id[1] == COMPRESS_ID2) return PACK_COMPRESS;
    if (id[0] != GZIP_ID1 || id[1] != GZIP_ID2) return PACK_NONE;
    qx_lseek(fd, 2, SEEK_SET);
    int method = read_byte(fd);
    if (method < 0) return PACK_NONE;
    if (method == PACK_DEFLATE) {
        // Walk the header as far as the data allows; every skip ends at the
        // end of the file.
        int flags = read_byte(fd);
        unsigned char skip6[6];
        qx_read(fd, skip6, sizeof skip6);
        if (flags > 0 && (flags & GZIP_FEXTRA)) {
            int lo = read_byte(fd), hi = read_byte(fd);
            // The length is stored low byte first: lo 5 and hi 1 skip 261 bytes.
            if (lo >= 0 && hi >= 0) qx_lseek(fd, lo | (hi << 8), SEEK_CUR);
        }
        if (flags > 0 && (flags & GZIP_FNAME)) skip_text(fd);
        if (flags > 0 && (flags & GZIP_FCOMMENT)) skip_text(fd);
    }
    // Returned as read from the header; unpack_archive answers ERR_METHOD to a value it has no
    // case for.
    return method;
}

void set_unpack_ratio(uint64_t r) { ratio = r ? r : 1; }
uint64_t unpack_ratio() { return ratio; }

int unpack_archive(int in, int out, int method, uint64_t limit) {
    if (qx_lseek(in, 0, SEEK_SET) < 0) return ERR_METHOD;
    switch (method) {
        case PACK_DEFLATE: return gunzip_fd(in, out, limit);
        case PACK_COMPRESS: return uncompress_fd(in, out, limit);
        case PACK_BZIP2: return bunzip2_fd(in, out, limit);
        case PACK_XZ: return unxz_fd(in, out, limit);
        case PACK_ZSTD: return unzstd_fd(in, out, limit);
        default: return ERR_METHOD;
    }
}

FILE* open_archive_file(const char* path, const char* mode, char* unpacked, size_t cap) {
    set_name(unpacked, cap, "");
    TempFile current;  // the temporary file being read, if any
    FILE* stream = nullptr;
    if (path) {
        stream = qx_fopen(path, mode);
        if (!stream) return nullptr;
    } else {
        // The standard input cannot be positioned: keep a copy to read.
        if (!current.create()) return nullptr;
        if (!copy_all(fileno(stdin), current.fd)) return nullptr;
        // The stream and current.fd now share one descriptor, which must be closed only once.
        stream = qx_fdopen(current.fd, "rb+");
        if (!stream) return nullptr;
    }
    for (int layer = 0;; ++layer) {
        const int fd = fileno(stream);
        const int method = packed_method(fd);
        // Layers 0 to 3 are unpacked; at layer 4 the stream is returned even if its data is still
        // packed.
        if (method == PACK_NONE || layer == MAX_LAYERS) {
            qx_lseek(fd, 0, SEEK_SET);
            std::rewind(stream);
            if (current.name[0]) {
                set_name(unpacked, cap, current.name);
                // Without clearing both fields, the destructor would close the descriptor under
                // the stream and remove the file.
                current.fd = -1;  // owned by the stream now
                current.name[0] = '\0';
            }
            return stream;
        }
        TempFile next;
        const uint64_t limit = layer_limit(layer, fd);
        int code = next.create() ? unpack_archive(fd, next.fd, method, limit) : ERR_OPEN;
        std::fclose(stream);
        // fclose has already closed the descriptor, so discard is left to remove the file alone.
        // An archive opened by path has no name in current and stays on disk.
        current.fd = -1;
        current.discard();
        if (code == UNPACK_TOO_LARGE) {
            eng_printf("Unpacking stopped at %llu bytes: %s\n", static_cast<unsigned long long>(limit),
                       layer == 0 ? "the temporary directory has no more room"
                                  : "a packed layer inside another unpacks to more than its bound");
            // Set after the message, because printing may change errno.
            errno = EFBIG;
            engine_state->error = ERR_ERRNO;
            return nullptr;
        }
        if (code != 0) {
            engine_state->error = code;
            return nullptr;
        }
        // Until this succeeds next still owns the file, so a failure closes and removes it.
        stream = qx_fdopen(next.fd, "rb+");
        if (!stream) {
            engine_state->error = ERR_OPEN;
            return nullptr;
        }
        std::memcpy(current.name, next.name, sizeof next.name);
        current.fd = next.fd;
        // Ownership has moved to current; next is emptied because its destructor runs at the end
        // of this turn.
        next.fd = -1;
        next.name[0] = '\0';
    }
}
