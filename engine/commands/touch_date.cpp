// The date operand of touch: "mmddhhmm[yy]", two digits a field.
#include <cctype>
#include <cstring>
#include <ctime>

#include "commands/builtins.h"
#include "osdep/local_time.h"

namespace {

bool two_digits(const char* text, size_t at, int* value) {
    if (std::strlen(text) < at + 2) return false;
    const unsigned char hi = static_cast<unsigned char>(text[at]);
    const unsigned char lo = static_cast<unsigned char>(text[at + 1]);
    if (!std::isdigit(hi) || !std::isdigit(lo)) return false;
    *value = (hi - '0') * 10 + (lo - '0');
    return true;
}

}  // namespace

bool touch_date(const char* text, int64_t* seconds) {
    int month, day, hour, minute;
    if (!two_digits(text, 0, &month) || month < 1 || month > 12) return false;
    if (!two_digits(text, 2, &day) || day < 1 || day > 31) return false;
    if (!two_digits(text, 4, &hour)) return false;
    if (!two_digits(text, 6, &minute) || minute > 59) return false;
    if (hour == 24) {
        // Midnight at the end of the day is the start of the next one; the
        // day is not checked again, the calendar carries it over.
        hour = 0;
        ++day;
    }
    if (hour > 23) return false;

    int year;  // years since 1900
    int yy;
    if (two_digits(text, 8, &yy)) {
        // Two digits cannot name the century: 70 to 99 are 1970 to 1999, and
        // 00 to 69 the years from 2000, which the old rule made 1900 to 1969.
        year = yy >= 70 ? yy : yy + 100;
    } else {
        std::tm local{};
        if (!local_time(static_cast<int64_t>(std::time(nullptr)), &local)) return false;
        year = local.tm_year;
    }

    // The fields are local time; the calendar turns them into seconds with
    // the local zone and its daylight-saving rules.
    struct tm t = {};
    t.tm_year = year;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = 0;
    return local_seconds(t, seconds);
}
