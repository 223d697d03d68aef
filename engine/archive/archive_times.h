// Conversions between DOS date and time words, TARTIME and seconds since
// 1970. All in local time.
#pragma once

#include <cstdint>

#include "archive/tar_member.h"

// Fills rec from the DOS date and time words (low 16 bits of each).
void tar_time_cvt(TARTIME* rec, int32_t date, uint32_t time);
// Seconds since 1970 of rec; 0 with a warning when it cannot be represented.
// A record of all zeros is first set to the current time.
int64_t TARTIME2unixtime(TARTIME* rec);
// Fills rec from seconds since 1970 (1980-01-01 when they cannot be broken down).
void unixtime2TARTIME(TARTIME* rec, int64_t seconds);
