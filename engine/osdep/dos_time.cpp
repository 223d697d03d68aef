#include <ctime>

#include "osdep/dos_dates.h"
#include "osdep/local_time.h"

uint32_t pack_dos_time(int64_t seconds) {
    struct tm tm {};
    if (!local_time(seconds, &tm)) return 0;
    int year = tm.tm_year + 1900 - 1980;
    // The year field has seven bits; outside them the time has no DOS form.
    if (year < 0 || year > 127) return 0;
    uint32_t time = static_cast<uint32_t>(tm.tm_sec / 2) | static_cast<uint32_t>(tm.tm_min) << 5 |
                    static_cast<uint32_t>(tm.tm_hour) << 11;
    uint32_t date = static_cast<uint32_t>(tm.tm_mday) | static_cast<uint32_t>(tm.tm_mon + 1) << 5 |
                    static_cast<uint32_t>(year) << 9;
    return date << 16 | time;
}

int64_t unpack_dos_time(uint32_t packed) {
    uint32_t date = packed >> 16;
    uint32_t time = packed & 0xFFFFu;
    struct tm tm {};
    tm.tm_sec = static_cast<int>(time & 0x1F) * 2;
    tm.tm_min = static_cast<int>(time >> 5 & 0x3F);
    tm.tm_hour = static_cast<int>(time >> 11);
    tm.tm_mday = static_cast<int>(date & 0x1F);
    tm.tm_mon = static_cast<int>(date >> 5 & 0x0F) - 1;
    tm.tm_year = static_cast<int>(date >> 9) + 80;
    if (tm.tm_mday < 1 || tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_sec > 59 || tm.tm_min > 59 ||
        tm.tm_hour > 23)
        return -1;
    int64_t seconds = 0;
    return local_seconds(tm, &seconds) ? seconds : -1;
}

int64_t file_time_to_seconds(uint64_t file_time) {
    // Straight arithmetic rather than a trip through local time: the local
    // conversion of the platform applies today's daylight-saving offset to
    // every date and can shift a time by an hour.
    constexpr uint64_t ticks_per_second = 10000000u;
    constexpr int64_t seconds_1601_to_1970 = 11644473600;
    return static_cast<int64_t>(file_time / ticks_per_second) - seconds_1601_to_1970;
}
