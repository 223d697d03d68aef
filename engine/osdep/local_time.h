// Calendar seconds and the local wall-clock time, both ways: the one pair of
// conversions every part of the engine uses. Both are safe to call again
// before an earlier result is used, unlike std::localtime, and neither looks
// the time zone up again on every call: the zone is read once for the run
// (a test that changes TZ calls tzset itself).
#pragma once

#include <cstdint>
#include <ctime>

// False when the platform cannot break the time down (or it does not fit
// its time type); out is then unchanged.
bool local_time(int64_t seconds, std::tm* out);

// The calendar seconds of local wall-clock fields (tm_isdst is ignored: the
// zone's own rule decides; fields out of their range carry over, as with
// mktime). A wall-clock time that occurs twice when the clocks go back is
// the earlier instant; one skipped when they go forward is read with the
// offset in force before the change. False when the result does not fit.
bool local_seconds(const std::tm& fields, int64_t* out);
