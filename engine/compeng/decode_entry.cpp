// The decoding entries: one member's compressed bytes into its plain bytes.
#include <cerrno>
#include <cstdio>

#include "compeng/compeng.h"
#include "compeng/decode_stream.h"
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

// The member's fault as the engine reports it. write_errno says why the
// target took no more bytes, for DECODE_WRITE.
int report_fault(int fault, int write_errno = 0) {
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

// Runs one job over whatever streams the caller has put into it.
int run_decode(Lh5Job& job, COMPJOB* params, int32_t plain) {
    job.huf_alloc_tables();
    if (job.progress_on) job.progress_start("", plain, "Uncompressing");
    const int fault = job.lz_decode(params);
    job.progress_done("", "Uncompressed  ");
    return fault;
}

}  // namespace

int compeng_decode_member(FILE* in, FILE* out, int32_t packed, int32_t plain, const CoderSettings& settings) {
    if (packed < 0 || plain < 0) return decode_failed(ERR_BAD_TAR, "Compressed member sizes invalid:");
    COMPJOB params{in, out, plain, packed, DICT_BITS, LH5_METHOD};
    int fault;
    int write_errno = 0;
    {
        Lh5Job job(settings);
        fault = run_decode(job, &params, plain);
        write_errno = job.write_errno;
    }
    return report_fault(fault, write_errno);
}

DecodeOutcome compeng_decode_stream(DecodeSource& source, DecodeSink& sink, int32_t packed,
                                    int32_t plain, const CoderSettings& settings) {
    DecodeOutcome outcome;
    if (packed < 0 || plain < 0) {
        outcome.fault = DECODE_BAD_TABLE;
        return outcome;
    }
    std::string* previous = compeng_capture_reports(&outcome.notes);
    // The coder's lines add the reason of a failed call; one made before
    // the job is no reason of its.
    errno = 0;
    COMPJOB params{nullptr, nullptr, plain, packed, DICT_BITS, LH5_METHOD};
    {
        Lh5Job job(settings);
        job.byte_source = &source;
        job.byte_sink = &sink;
        outcome.fault = run_decode(job, &params, plain);
        outcome.sink_failed = job.sink_failed != 0;
    }
    compeng_capture_reports(previous);
    return outcome;
}

int compeng_report_outcome(const DecodeOutcome& outcome) {
    if (outcome.sink_failed) return 1;
    if (!outcome.notes.empty()) {
        std::fputs(outcome.notes.c_str(), stderr);
        std::fflush(stderr);
    }
    return report_fault(outcome.fault);
}
