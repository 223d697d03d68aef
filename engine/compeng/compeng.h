// The compression engine's two entry points: one member's data between two
// open byte streams.
#pragma once

#include <cstdint>
#include <cstdio>

// Decodes packed compressed bytes of in into exactly plain bytes on out.
// Returns 0 on success. Corrupt or short data is reported through the
// engine's error report (engine_state->error is set) and gives a nonzero
// result; out then holds what was decoded before the fault, never more than
// plain bytes.
int compeng_decode_member(FILE* in, FILE* out, int32_t packed, int32_t plain);

// Compresses size bytes of in onto out. Returns 0 when out holds a complete
// stream shorter than the input, else one of the EncodeResult codes
// (compeng/encoder.h), for instance when the file is better stored.
int compeng_encode_member(FILE* in, FILE* out, int32_t size);
