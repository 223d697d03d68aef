#include "archive/check_values.h"

#include <vector>

#include <zlib.h>

#include "osdep/file_io.h"

uint32_t crc32_update(uint32_t crc, const void* data, size_t n) {
    // zlib's own routine: the same check value, computed many bytes a step.
    const auto* p = static_cast<const Bytef*>(data);
    while (n > 0) {
        const uInt step = n > 0x40000000u ? 0x40000000u : static_cast<uInt>(n);
        crc = static_cast<uint32_t>(::crc32(crc, p, step));
        p += step;
        n -= step;
    }
    return crc;
}

bool stream_crc32(FILE* stream, int64_t length, uint32_t* out) {
    const int64_t start = qx_ftell(stream);
    if (start < 0) return false;
    std::vector<char> buf(1 << 16);
    uint32_t crc = 0;
    int64_t left = length;
    while (left > 0) {
        const size_t want = left < static_cast<int64_t>(buf.size()) ? static_cast<size_t>(left) : buf.size();
        const size_t got = std::fread(buf.data(), 1, want, stream);
        crc = crc32_update(crc, buf.data(), got);
        left -= static_cast<int64_t>(got);
        if (got < want) break;
    }
    std::clearerr(stream);
    qx_fseek(stream, start, SEEK_SET);
    *out = crc;
    return left == 0;
}
