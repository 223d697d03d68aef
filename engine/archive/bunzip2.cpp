// bzip2-packed archives, unpacked with libbz2; concatenated streams (as
// parallel bzip2 writes them) are unpacked in turn.
#include "archive/packed_archive.h"

#include "core/errors.h"

#if QX_HAVE_BZIP2
#include <bzlib.h>

#include <cstring>
#include <vector>

#include "osdep/file_io.h"

namespace {
constexpr size_t CHUNK = 1 << 16;

// live is true only between a successful init and its end, so end may run twice, as it does when
// the destructor follows an explicit call.
struct Bunzip {
    bz_stream bz{};
    bool live = false;
    bool init() { return live = BZ2_bzDecompressInit(&bz, 0, 0) == BZ_OK; }
    void end() {
        if (live) BZ2_bzDecompressEnd(&bz);
        live = false;
    }
    ~Bunzip() { end(); }
};
}  // namespace

// Each round refills the input if it is used up, starts a new stream if the last one ended, then
// unpacks and writes at most one chunk.
int bunzip2_fd(int in, int out, uint64_t limit) {
    uint64_t written = 0;
    Bunzip z;
    if (!z.init()) return ERR_INTERNAL;
    std::vector<char> inbuf(CHUNK), outbuf(CHUNK);
    bool ended = false;  // the last stream ended cleanly
    for (;;) {
        if (z.bz.avail_in == 0) {
            const long n = qx_read(in, inbuf.data(), CHUNK);
            if (n < 0) return ERR_UNEXPECTED_EOF;
            // Input may stop only right after a finished stream; an empty file is therefore an
            // error.
            if (n == 0) return ended ? 0 : ERR_UNEXPECTED_EOF;
            z.bz.next_in = inbuf.data();
            z.bz.avail_in = static_cast<unsigned>(n);
        }
        if (ended) {
            // Another stream, or trailing bytes that are not bzip2 (ignored,
            // as bzip2 itself does).
            if (z.bz.avail_in < 3 || std::memcmp(z.bz.next_in, "BZh", 3) != 0) return 0;
            // The unread bytes stay in inbuf, so the new decoder goes on exactly where the old one
            // stopped.
            char* next = z.bz.next_in;
            const unsigned avail = z.bz.avail_in;
            z.end();
            if (!z.init()) return ERR_INTERNAL;
            z.bz.next_in = next;
            z.bz.avail_in = avail;
            ended = false;
        }
        z.bz.next_out = outbuf.data();
        z.bz.avail_out = static_cast<unsigned>(CHUNK);
        const int rc = BZ2_bzDecompress(&z.bz);
        if (rc != BZ_OK && rc != BZ_STREAM_END) return ERR_BAD_TAR;
        const size_t produced = CHUNK - z.bz.avail_out;
        // written never exceeds limit, so the subtraction cannot wrap. With limit 100000 and 65536
        // written, 34464 remain: another full chunk is refused before any of it is written.
        if (produced > limit - written) return UNPACK_TOO_LARGE;
        written += produced;
        if (produced && qx_write(out, outbuf.data(), produced) != static_cast<long>(produced))
            return ERR_WRITE;
        if (rc == BZ_STREAM_END) ended = true;
    }
}
#else
int bunzip2_fd(int, int, uint64_t) { return ERR_METHOD; }
#endif
