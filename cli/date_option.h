// The date of -N: "YYYY-MM-DD[ HH:MM[:SS]]" (or with "T"), or the engine's
// own form, a date "mm-dd[-yy]" and a time "hh:mm[:ss][am|pm]" in either order.
#pragma once

#include <cstdint>

// Seconds since 1970 of the local date and time, or -1.
int64_t parse_newer(const char* text);
