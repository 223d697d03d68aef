// Member times: DOS words are local wall-clock values, so the conversions to
// and from seconds go through the local-time routines.
#include "archive/archive_times.h"

#include <ctime>

#include "core/output.h"
#include "osdep/local_time.h"

namespace {
constexpr int32_t DOS_YEAR_BASE = 1980;
// Windows NT reports the date word 0xFFFF for a file without a date: all
// seven year bits set, which would read as 2107.
constexpr int32_t NO_DATE_YEAR = 2107;
}  // namespace

void tar_time_cvt(TARTIME* rec, int32_t date, uint32_t time) {
    const uint32_t d = static_cast<uint32_t>(date) & 0xFFFF;
    const uint32_t t = time & 0xFFFF;
    rec->year = static_cast<int32_t>(d >> 9) + DOS_YEAR_BASE;
    rec->month = static_cast<int32_t>((d >> 5) & 15) - 1;
    rec->day = static_cast<int32_t>(d & 31);
    rec->hour = static_cast<int32_t>((t >> 11) & 31);
    rec->minute = static_cast<int32_t>((t >> 5) & 63);
    rec->second = static_cast<int32_t>(t & 31) * 2;
    if (rec->year == NO_DATE_YEAR) rec->year = DOS_YEAR_BASE;
}

int64_t TARTIME2unixtime(TARTIME* rec) {
    if (rec->year == 0 && rec->month == 0 && rec->day == 0 && rec->hour == 0 && rec->minute == 0 &&
        rec->second == 0)
        unixtime2TARTIME(rec, static_cast<int64_t>(std::time(nullptr)));
    std::tm tm{};
    tm.tm_sec = rec->second;
    tm.tm_min = rec->minute;
    tm.tm_hour = rec->hour;
    tm.tm_mday = rec->day;
    tm.tm_mon = rec->month;
    tm.tm_year = rec->year - 1900;
    int64_t t = 0;
    // Times before 1970 cannot be stored in the formats' fields: they are
    // refused the same way as an unrepresentable time.
    if (!local_seconds(tm, &t) || t < 0) {
        eng_printf("Warning ! Unable to represent %d-%d-%d %d:%d:%d\n", rec->month, rec->day,
                   rec->year - 1900, rec->hour, rec->minute, rec->second);
        return 0;
    }
    return t;
}

void unixtime2TARTIME(TARTIME* rec, int64_t seconds) {
    std::tm tm{};
    if (!local_time(seconds, &tm)) {
        *rec = TARTIME{DOS_YEAR_BASE, 0, 1, 0, 0, 0};
        return;
    }
    rec->year = tm.tm_year + 1900;
    rec->month = tm.tm_mon;
    rec->day = tm.tm_mday;
    rec->hour = tm.tm_hour;
    rec->minute = tm.tm_min;
    rec->second = tm.tm_sec;
}
