// The compression engine's two entry points: one member's data between two
// open byte streams. Each call is one job with its own state, so calls on
// different threads may run at once.
#pragma once

#include <cstdint>
#include <cstdio>

#include "compeng/coder_settings.h"

// Decodes packed compressed bytes of in into exactly plain bytes on out.
// Returns 0 on success. Corrupt or short data is reported through the
// engine's error report (engine_state->error is set) and gives a nonzero
// result; out then holds only bytes that were decoded before the fault,
// never more than plain bytes.
int compeng_decode_member(FILE* in, FILE* out, int32_t packed, int32_t plain,
                          const CoderSettings& settings = CoderSettings());

// Compresses size bytes of in onto out. Returns 0 when out holds a complete
// stream shorter than the input, else one of the EncodeResult codes
// (compeng/encoder.h), for instance when the file is better stored. Reports
// nothing and touches no engine state, so that it may run on any thread.
int compeng_encode_member(FILE* in, FILE* out, int32_t size, const CoderSettings& settings = CoderSettings());

// The settings the run's state asks for: progress with the verbose option,
// the match search of lz_search_kind.
CoderSettings run_coder_settings();
