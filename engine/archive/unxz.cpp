// xz-packed archives, unpacked with liblzma; concatenated streams and the
// padding between them are taken as xz itself takes them.
#include "archive/packed_archive.h"

#include "core/errors.h"

#if QX_HAVE_LZMA
#include <lzma.h>

#include <vector>

#include "osdep/file_io.h"

namespace {
// Decodes xz data from one descriptor to another through two fixed 64 KiB buffers, returning 0 or
// an error code; what was written before a failure stays in the output.
constexpr size_t CHUNK = 1 << 16;

struct Unxz {
    lzma_stream xz = LZMA_STREAM_INIT;
    ~Unxz() { lzma_end(&xz); }
};
}  // namespace

int unxz_fd(int in, int out, uint64_t limit) {
    uint64_t written = 0;
    Unxz z;
    if (lzma_stream_decoder(&z.xz, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) return ERR_INTERNAL;
    std::vector<uint8_t> inbuf(CHUNK), outbuf(CHUNK);
    lzma_action action = LZMA_RUN;
    for (;;) {
        // Refills only once the decoder has used up its input. A read of 0 switches to
        // LZMA_FINISH, without which LZMA_CONCATENATED never leads to LZMA_STREAM_END.
        if (z.xz.avail_in == 0 && action == LZMA_RUN) {
            const long n = qx_read(in, inbuf.data(), CHUNK);
            if (n < 0) return ERR_UNEXPECTED_EOF;
            if (n == 0) action = LZMA_FINISH;
            z.xz.next_in = inbuf.data();
            z.xz.avail_in = static_cast<size_t>(n > 0 ? n : 0);
        }
        z.xz.next_out = outbuf.data();
        z.xz.avail_out = CHUNK;
        const lzma_ret rc = lzma_code(&z.xz, action);
        const size_t produced = CHUNK - z.xz.avail_out;
        // written never passes limit, so the subtraction cannot wrap: with limit 100 and 90
        // written, 11 more bytes are refused before they are written.
        if (produced > limit - written) return UNPACK_TOO_LARGE;
        written += produced;
        if (produced && qx_write(out, outbuf.data(), produced) != static_cast<long>(produced))
            return ERR_WRITE;
        if (rc == LZMA_STREAM_END) return 0;
        if (rc == LZMA_BUF_ERROR && action == LZMA_FINISH) return ERR_UNEXPECTED_EOF;
        if (rc != LZMA_OK) return ERR_BAD_TAR;
    }
}
#else
int unxz_fd(int, int, uint64_t) { return ERR_METHOD; }
#endif
