#include "archive/check_values.h"

#include <cerrno>
#include <memory>

#include "archive/crc32_fold.h"
#include "osdep/file_io.h"

// zlib's CRC-32 is the same check (reflected 0x04C11DB7, as gzip and PNG
// use), computed several bytes at a time: it runs at memory speed where a
// byte-wise table would cost as much as the decoding. Where the processor
// multiplies without carries the folding form is several times faster
// still; both give the same values.
uint32_t crc32_update(uint32_t crc, const void* data, size_t n) { return crc32_fold(crc, data, n); }

bool stream_crc32(FILE* stream, int64_t length, uint32_t* out) {
    // Not a vector: clearing 64 KB for every member read costs more than
    // its check value.
    constexpr size_t BUF_SIZE = 1 << 16;
    const std::unique_ptr<char[]> buf(new char[BUF_SIZE]);
    return stream_crc32(stream, length, out, buf.get(), BUF_SIZE);
}

namespace {
thread_local int read_error = 0;
}  // namespace

int stream_crc32_read_error() { return read_error; }

bool stream_crc32(FILE* stream, int64_t length, uint32_t* out, void* buf, size_t buf_size) {
    read_error = 0;
    const int64_t start = qx_ftell(stream);
    if (start < 0) return false;
    uint32_t crc = 0;
    int64_t left = length;
    while (left > 0) {
        const size_t want = left < static_cast<int64_t>(buf_size) ? static_cast<size_t>(left) : buf_size;
        const size_t got = std::fread(buf, 1, want, stream);
        crc = crc32_update(crc, buf, got);
        left -= static_cast<int64_t>(got);
        if (got < want) {
            if (std::ferror(stream)) read_error = errno ? errno : EIO;
            break;
        }
    }
    std::clearerr(stream);
    qx_fseek(stream, start, SEEK_SET);
    *out = crc;
    return left == 0;
}
