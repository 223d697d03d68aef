// gzip-packed archives, unpacked with zlib. Every member of a multi-member
// gzip file is unpacked in turn.
#include "archive/packed_archive.h"

#include "core/errors.h"
#include "osdep/file_io.h"

#include <zlib.h>

#include <memory>
#include <vector>

namespace {
constexpr int GZIP_WINDOW = 15 + 16;  // zlib reads the gzip wrapper itself
constexpr size_t CHUNK = 1 << 16;

struct Inflater {
    z_stream zs{};
    bool live = false;
    bool init() { return live = inflateInit2(&zs, GZIP_WINDOW) == Z_OK; }
    ~Inflater() {
        if (live) inflateEnd(&zs);
    }
};
}  // namespace

int gunzip_fd(int in, int out, uint64_t limit) {
    uint64_t written = 0;
    Inflater z;
    if (!z.init()) return ERR_INTERNAL;
    std::vector<unsigned char> inbuf(CHUNK), outbuf(CHUNK);
    bool ended = false;  // the last member ended cleanly
    for (;;) {
        if (z.zs.avail_in == 0) {
            long n = qx_read(in, inbuf.data(), CHUNK);
            if (n < 0) return ERR_UNEXPECTED_EOF;
            if (n == 0) return ended ? 0 : ERR_UNEXPECTED_EOF;
            z.zs.next_in = inbuf.data();
            z.zs.avail_in = static_cast<uInt>(n);
        }
        if (ended) {
            // More data after a member: another member, or trailing bytes
            // that are not gzip (ignored, as gzip itself does).
            if (z.zs.next_in[0] != 0x1F) return 0;
            if (inflateReset(&z.zs) != Z_OK) return ERR_INTERNAL;
            ended = false;
        }
        z.zs.next_out = outbuf.data();
        z.zs.avail_out = static_cast<uInt>(CHUNK);
        int rc = inflate(&z.zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return ERR_BAD_TAR;
        size_t produced = CHUNK - z.zs.avail_out;
        if (produced > limit - written) return UNPACK_TOO_LARGE;
        written += produced;
        if (produced && qx_write(out, outbuf.data(), produced) != static_cast<long>(produced))
            return ERR_WRITE;
        if (rc == Z_STREAM_END) ended = true;
        if (rc == Z_BUF_ERROR && z.zs.avail_in != 0 && produced == 0) return ERR_BAD_TAR;
    }
}
