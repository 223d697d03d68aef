// The paths of a job's plain data, and the progress display they drive.
#pragma once

#include <cstdint>
#include <cstdio>

// Nonzero: show progress; the caller sets it from the verbose option before
// every job.
extern int progress_on;
// Counted in 64 bits so that a member near 2 GiB cannot overflow them.
extern int64_t progress_bytes;  // plain bytes counted since progress_start
extern int64_t progress_step;   // bytes per mark; 0 = no marks
extern int64_t progress_next;   // progress_bytes at which the next mark is due

// Reads up to n bytes with one buffered read, counts them for progress and
// returns the count read.
int job_read(void* buf, int n, FILE* file);
// Counts n bytes for progress, then writes them when file is present; a
// stream that takes fewer bytes ends the process ("File write error").
void job_write(const void* buf, int n, FILE* file);

void progress_start(const char* name, int32_t size, const char* verb);
void progress_done(const char* name, const char* verb);
void progress_done_pct(const char* name, const char* verb, int pct);
