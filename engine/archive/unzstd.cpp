// zstd-packed archives, unpacked with libzstd; the frames of a file are
// unpacked one after the other.
#include "archive/packed_archive.h"

#include "core/errors.h"

#if QX_HAVE_ZSTD
#include <zstd.h>

#include <vector>

#include "osdep/file_io.h"

namespace {
// Decodes zstd data from one descriptor to another, a buffer at a time, with the decoder freed on
// every return path. The result is 0 or an error code; output written before a failure remains.
struct Unzstd {
    ZSTD_DStream* z = ZSTD_createDStream();
    ~Unzstd() { ZSTD_freeDStream(z); }
};
}  // namespace

int unzstd_fd(int in, int out, uint64_t limit) {
    uint64_t written = 0;
    Unzstd d;
    if (!d.z || ZSTD_isError(ZSTD_initDStream(d.z))) return ERR_INTERNAL;
    std::vector<char> inbuf(ZSTD_DStreamInSize()), outbuf(ZSTD_DStreamOutSize());
    size_t last = 0;  // 0 once a frame is complete
    bool any = false;
    for (;;) {
        const long n = qx_read(in, inbuf.data(), inbuf.size());
        if (n < 0) return ERR_UNEXPECTED_EOF;
        // End of file succeeds only on a frame boundary: an empty input leaves any false, and one
        // that stops inside a frame leaves last nonzero.
        if (n == 0) return any && last == 0 ? 0 : ERR_UNEXPECTED_EOF;
        any = true;
        ZSTD_inBuffer input = {inbuf.data(), static_cast<size_t>(n), 0};
        while (input.pos < input.size) {
            ZSTD_outBuffer output = {outbuf.data(), outbuf.size(), 0};
            last = ZSTD_decompressStream(d.z, &output, &input);
            if (ZSTD_isError(last)) return ERR_BAD_TAR;
            // Tested before the write, so written stays within limit and the subtraction cannot
            // wrap.
            if (output.pos > limit - written) return UNPACK_TOO_LARGE;
            written += output.pos;
            if (output.pos && qx_write(out, outbuf.data(), output.pos) != static_cast<long>(output.pos))
                return ERR_WRITE;
        }
    }
}
#else
int unzstd_fd(int, int, uint64_t) { return ERR_METHOD; }
#endif
