#include "archive/check_values.h"

#include <array>
#include <vector>

#include "osdep/file_io.h"

namespace {

constexpr uint32_t CRC32_POLY = 0xEDB88320u;  // reflected 0x04C11DB7

std::array<uint32_t, 256> make_table() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? CRC32_POLY ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

}  // namespace

uint32_t crc32_update(uint32_t crc, const void* data, size_t n) {
    static const std::array<uint32_t, 256> table = make_table();
    const auto* p = static_cast<const unsigned char*>(data);
    crc = ~crc;
    while (n--) crc = table[(crc ^ *p++) & 0xFFu] ^ (crc >> 8);
    return ~crc;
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
