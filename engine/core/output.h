// Engine output: every line the engine prints goes through here.
#pragma once

#if defined(__GNUC__)
#define QX_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define QX_PRINTF(f, a)
#endif

// Formats and hands the text to the host's print, or to eng_message with the
// caption "QX ENGINE" when no host is registered. Texts of any length are whole.
// On the console this is the channel of diagnostics and questions.
int eng_printf(const char* format, ...) QX_PRINTF(1, 2);
// The data of a run: listings and the member lines of -v. A host prints it
// like the rest; the console keeps it apart from the diagnostics (the
// standard output of a command line).
int eng_list(const char* format, ...) QX_PRINTF(1, 2);
// Host: error_box(caption, text). Console: the text alone.
int eng_message(const char* caption, const char* text);

// Runs first whenever the engine is about to print or ask anything, while
// set: members decoded on other threads have their lines put out before any
// later line, so that what a run says comes in member order. Returns the
// previous setting; null removes it.
using OutputBarrier = void (*)();
OutputBarrier set_output_barrier(OutputBarrier barrier);
void output_barrier();
