// The decoding entry: one member's compressed bytes into its plain bytes.
#include "compeng/compeng.h"
#include "compeng/decoder.h"
#include "compeng/lh5_job.h"
#include "core/engine_state.h"
#include "core/errors.h"

namespace {

// Corrupt data fails the member through the engine's own report, so that
// the host (and the setup window) hears of it.
int decode_failed(int code, const char* text) {
    engine_state->error = code;
    report_error(text);
    return 1;
}

}  // namespace

int compeng_decode_member(FILE* in, FILE* out, int32_t packed, int32_t plain, const CoderSettings& settings) {
    if (packed < 0 || plain < 0) return decode_failed(ERR_BAD_TAR, "Compressed member sizes invalid:");
    COMPJOB params{in, out, plain, packed, DICT_BITS, LH5_METHOD};
    int fault;
    int write_errno = 0;
    {
        Lh5Job job(settings);
        job.huf_alloc_tables();
        if (job.progress_on) job.progress_start("", plain, "Uncompressing");
        fault = job.lz_decode(&params);
        write_errno = job.write_errno;
        job.progress_done("", "Uncompressed  ");
    }
    switch (fault) {
    case DECODE_OK:
        return 0;
    case DECODE_WRITE:
        // Said by the caller, which knows the file: the reason goes with it.
        engine_state->error = ERR_WRITE;
        note_system_reason(ERR_WRITE, write_errno);
        return 1;
    case DECODE_SHORT:
        return decode_failed(ERR_UNEXPECTED_EOF, "Compressed data ends early:");
    case DECODE_NO_METHOD:
        return decode_failed(ERR_METHOD, "Decoding:");
    default:
        return decode_failed(ERR_BAD_TAR, "Decompression table bad:");
    }
}
