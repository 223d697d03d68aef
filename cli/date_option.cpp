#include "date_option.h"

#include <cstdio>
#include <ctime>

#include "osdep/dos_dates.h"
#include "osdep/local_time.h"

namespace {

bool all_blank(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return *p == '\0';
}

// "YYYY-MM-DD", optionally followed by " HH:MM[:SS]" or "THH:MM[:SS]".
bool parse_iso(const char* text, std::tm* t) {
    int year, month, day, used = 0;
    if (std::sscanf(text, "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3 || used < 8) return false;
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    t->tm_year = year - 1900;
    t->tm_mon = month - 1;
    t->tm_mday = day;
    const char* rest = text + used;
    if (*rest == ' ' || *rest == 'T') {
        int hour, minute, second = 0, n = 0;
        int got = std::sscanf(rest + 1, "%2d:%2d%n:%2d%n", &hour, &minute, &n, &second, &n);
        if (got < 2 || hour > 23 || minute > 59 || second > 59) return false;
        t->tm_hour = hour;
        t->tm_min = minute;
        t->tm_sec = second;
        rest += 1 + n;
    }
    return all_blank(rest);
}

// The engine's own form: a date "mm-dd[-yy]" and a time "hh:mm[:ss][am|pm]"
// in either order; a date without a year is in the current year.
bool parse_engine_form(const char* text, std::tm* t) {
    const char* end = text;
    if (!parse_date_time(text, &end, t)) return false;
    return all_blank(end);
}

}  // namespace

int64_t parse_newer(const char* text) {
    std::tm today{};
    if (!local_time(static_cast<int64_t>(std::time(nullptr)), &today)) return -1;
    today.tm_hour = today.tm_min = today.tm_sec = 0;
    std::tm t = today;
    if (!parse_iso(text, &t)) {
        t = today;
        if (!parse_engine_form(text, &t)) return -1;
    }
    int64_t seconds = 0;
    return local_seconds(t, &seconds) ? seconds : -1;
}
