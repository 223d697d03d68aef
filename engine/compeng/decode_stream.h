// Decoding between any byte source and sink, not only two open files: the
// extraction decodes a member straight from the archive into its target,
// and may do so on a thread of its own. Such a job touches no engine state
// and prints nothing: what it found wrong is handed back, and the caller
// reports it where and when its messages belong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "compeng/coder_settings.h"

// Where the packed bytes come from.
struct DecodeSource {
    virtual ~DecodeSource() = default;
    // Up to n bytes into buf: the count, 0 at the end of the data.
    virtual long read(void* buf, size_t n) = 0;
};

// Where the plain bytes go.
struct DecodeSink {
    virtual ~DecodeSink() = default;
    // All n bytes, or false (the job then stops; the sink keeps the reason).
    virtual bool write(const void* buf, size_t n) = 0;
};

// What one decoding job came to.
struct DecodeOutcome {
    int fault = 0;          // a DecodeFault (compeng/decoder.h); 0 when sound
    bool sink_failed = false;
    std::string notes;      // the coder's own lines for the standard error stream
};

// Decodes packed bytes of source into exactly plain bytes on sink. The
// coder's error lines are kept in the outcome instead of printed. Corrupt
// or short data gives a fault; the sink then holds only bytes decoded
// before it, never more than plain.
DecodeOutcome compeng_decode_stream(DecodeSource& source, DecodeSink& sink, int32_t packed,
                                    int32_t plain, const CoderSettings& settings = CoderSettings());

// Reports a job's outcome as compeng_decode_member does for its own: the
// coder's lines on the standard error stream, then the engine's error
// report (engine_state->error is set). 0 for a sound outcome, else 1. A
// sink failure is the caller's to report and gives 1 alone.
int compeng_report_outcome(const DecodeOutcome& outcome);
