// The built-in commands that the dispatcher runs in place of programs. Each
// takes a word count and a word table (word 0 is the command's name) and
// parses its options with opt_parse after the dispatcher's opt_reset.
#pragma once

#include <cstdint>

// chtime [-d DATE] [-t TIME] FILE: gives FILE the current member's time with
// its date (mm-dd-yy) or its time of day (hh:mm[:ss]) replaced. Returns 1
// when a date or time is refused or FILE's times cannot be set (said on the
// standard error stream, with the system's reason), else 0.
int chtime(int count, char** words);
// rm PATH...: removes files and empty directories; read-only files after the
// policy question. No options. A directory that is not empty, a read-only
// file the user keeps and a path with nothing at it are passed over quietly.
// Each path it fails to remove is named on the standard error stream with
// the system's reason; then it returns 1, else 0.
int rm(int count, char** words);
// touch [-amc] [mmddhhmm[yy]] FILE...: as the Unix command; the first
// operand is the date only when it is all digits and a file follows it.
// Returns the number of files it failed on, or 2 for a usage or date error.
// Its messages go to the standard error stream.
int touch(int count, char** words);

// The date operand of touch, "mmddhhmm[yy]" in local time, as calendar
// seconds. A two-digit year from 70 is 19yy, below 70 it is 20yy; without a
// year, the current one. False when a field is out of range or not two
// digits.
bool touch_date(const char* text, int64_t* seconds);
