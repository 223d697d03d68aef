// The progress display of a long run on the console: bytes done of the
// total, the percentage and the rate, redrawn in place on one line. The
// console shows it only on a terminal, so it never reaches a file or pipe.
#pragma once

#include <cstdint>

// Starts a run of total bytes (0 when unknown). The display waits a moment
// before it first shows, so short runs print nothing.
void progress_meter_start(uint64_t total);
// Bytes of the run moved just now.
void progress_meter_advance(uint64_t bytes);
// A compressed member's bytes are counted where the coder works on them
// (the plain bytes it reads, the stored bytes it decodes); while it holds
// them, their copies to and from temporary files count for nothing.
void progress_meter_hold(bool on);
// Ends the run and takes the line away.
void progress_meter_finish();
