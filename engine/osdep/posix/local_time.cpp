// The C library's mktime reads the zone again on every call (glibc looks at
// /etc/localtime each time when TZ is unset: one stat per member extracted),
// while localtime_r reads it once. So local fields turn into seconds here by
// plain calendar arithmetic and the zone offsets localtime_r reports.
#include "osdep/local_time.h"

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;

// Days from 1970-01-01 to the given proleptic Gregorian date; month 1..12.
int64_t days_from_civil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t year_of_era = year - era * 400;
    const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

// The fields read as if they were UTC.
int64_t fields_as_utc(const std::tm& f) {
    int64_t year = static_cast<int64_t>(f.tm_year) + 1900;
    int64_t month = f.tm_mon;
    const int64_t whole_years = month >= 0 ? month / 12 : -((11 - month) / 12);
    year += whole_years;
    month -= whole_years * 12;
    const int64_t days = days_from_civil(year, month + 1, 1) + f.tm_mday - 1;
    return days * SECONDS_PER_DAY + static_cast<int64_t>(f.tm_hour) * 3600 +
           static_cast<int64_t>(f.tm_min) * 60 + f.tm_sec;
}

bool offset_at(int64_t seconds, int64_t* offset) {
    std::tm fields{};
    if (!local_time(seconds, &fields)) return false;
    *offset = fields.tm_gmtoff;
    return true;
}

}  // namespace

bool local_time(int64_t seconds, std::tm* out) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    if (static_cast<int64_t>(t) != seconds) return false;
    std::tm fields{};
    if (!localtime_r(&t, &fields)) return false;
    *out = fields;
    return true;
}

bool local_seconds(const std::tm& fields, int64_t* out) {
    const int64_t wall = fields_as_utc(fields);
    // Zones change their offset at most a few times a year, so the offsets a
    // day either side are the only ones this wall-clock time can have.
    int64_t before = 0;
    int64_t after = 0;
    if (!offset_at(wall - SECONDS_PER_DAY, &before) || !offset_at(wall + SECONDS_PER_DAY, &after))
        return false;
    int64_t check = 0;
    const int64_t first = wall - before;
    if (offset_at(first, &check) && check == before) {
        *out = first;
        return true;
    }
    const int64_t second = wall - after;
    if (offset_at(second, &check) && check == after) {
        *out = second;
        return true;
    }
    // Skipped by the clocks: read with the offset before the change.
    *out = first;
    return true;
}
