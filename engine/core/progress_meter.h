// The progress display of a long run on the console: bytes done of the
// total, the percentage and the rate, redrawn in place on one line. The
// console shows it only on a terminal, so it never reaches a file or pipe.
//
// The thread that starts the run owns the display: only it draws. Coding
// jobs on other threads only add to the count (which is atomic), and the
// owner shows their work the next time it advances or ticks.
#pragma once

#include <cstdint>

// Starts a run of total bytes (0 when unknown). The display waits a moment
// before it first shows, so short runs print nothing.
void progress_meter_start(uint64_t total);
// Bytes of the run copied just now by the run's own thread (into or out of
// the archive); nothing while the copy is held (below).
void progress_meter_advance(uint64_t bytes);
// Bytes a coding job worked on just now: the plain bytes an encoder read, the
// stored bytes a decoder read. Safe from any thread.
void progress_meter_coded(uint64_t bytes);
// A compressed member's bytes count where the coder works on them; while the
// run's thread copies them to and from temporary files it holds the meter,
// and those copies count for nothing.
void progress_meter_hold(bool on);
// Redraws the line when it is due; for the run's thread while it waits for
// coding jobs on other threads.
void progress_meter_tick();
// Ends the run and takes the line away.
void progress_meter_finish();
