#include <cctype>

#include "osdep/dos_dates.h"

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// No field of a date or a time a person types comes near this; a larger one
// is refused, so that carrying seconds into minutes and hours, and the
// conversion into the int fields of struct tm, cannot overflow.
constexpr long FIELD_LIMIT = 99999;

const char* skip_blanks(const char* p) {
    while (is_blank(*p)) ++p;
    return p;
}

// Reads one number; false when none is there. A number beyond the field
// limit (the number parser saturates, it never wraps) is flagged in range_ok.
bool read_field(const char*& p, long* value, bool* range_ok) {
    const char* after = nullptr;
    *value = parse_number(p, &after, 0);
    if (after == p) return false;
    if (*value > FIELD_LIMIT || *value < -FIELD_LIMIT) *range_ok = false;
    p = after;
    return true;
}

// "am" or "pm" followed by the end or a blank; adjusts hour.
bool read_meridiem(const char*& p, long* hour) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(p[0])));
    char m = static_cast<char>(std::tolower(static_cast<unsigned char>(p[1])));
    if ((c != 'a' && c != 'p') || m != 'm' || (p[2] != '\0' && !is_blank(p[2]))) return false;
    if (c == 'p' && *hour < 12) *hour += 12;
    if (c == 'a' && *hour == 12) *hour = 0;
    p += 2;
    return true;
}

bool is_meridiem_start(char c) { return c == 'a' || c == 'A' || c == 'p' || c == 'P'; }
}  // namespace

bool parse_time(const char* text, const char** end, struct tm* out) {
    const char* p = skip_blanks(text);
    long hour = 0, minute = 0, second = 0;
    bool range_ok = true;
    if (!read_field(p, &hour, &range_ok)) return false;
    bool meridiem = false;
    if (*p == ':') {
        ++p;
    } else if (is_meridiem_start(*p)) {
        meridiem = true;
    } else if (*p != '\0') {
        return false;
    }
    if (!meridiem && *p != '\0') {
        read_field(p, &minute, &range_ok);
        if (*p == ':') {
            ++p;
            read_field(p, &second, &range_ok);
            if (is_meridiem_start(*p)) meridiem = true;
        } else if (is_meridiem_start(*p)) {
            meridiem = true;
        } else if (*p != '\0' && !is_blank(*p)) {
            return false;
        }
    }
    if (meridiem && !read_meridiem(p, &hour)) return false;
    if (!range_ok) return false;
    minute += second / 60;
    second %= 60;
    hour += minute / 60;
    minute %= 60;
    if (out) {
        out->tm_hour = static_cast<int>(hour);
        out->tm_min = static_cast<int>(minute);
        out->tm_sec = static_cast<int>(second);
    }
    if (end) *end = p;
    return true;
}

bool parse_date(const char* text, const char** end, struct tm* out) {
    const char* p = skip_blanks(text);
    long month = 0, day = 0, year = 0;
    bool range_ok = true;
    if (!read_field(p, &month, &range_ok)) return false;
    if (*p != '-') return false;
    ++p;
    if (!read_field(p, &day, &range_ok)) return false;
    bool has_year = false;
    if (*p == '-') {
        ++p;
        has_year = read_field(p, &year, &range_ok);
    } else if (*p != '\0' && !is_blank(*p)) {
        return false;
    }
    if (!range_ok) return false;
    if (!has_year && day >= 32) {
        // month-year: the second number was the year.
        year = day;
        day = 1;
        has_year = true;
    }
    if (out) {
        out->tm_mon = static_cast<int>(month - 1);
        out->tm_mday = static_cast<int>(day);
        if (has_year) out->tm_year = static_cast<int>(year > 1900 ? year - 1900 : year);
    }
    if (end) *end = p;
    return true;
}

bool parse_date_time(const char* text, const char** end, struct tm* out) {
    const char* p = nullptr;
    if (parse_time(text, &p, out)) {
        const char* q = nullptr;
        if (parse_date(p, &q, out)) p = q;
    } else if (parse_date(text, &p, out)) {
        const char* q = nullptr;
        if (parse_time(p, &q, out)) p = q;
    } else {
        return false;
    }
    if (end) *end = p;
    return true;
}

bool date_field_out_of_range(const char* text) {
    for (const char* p = text; *p;) {
        if (*p < '0' || *p > '9') {
            ++p;
            continue;
        }
        const char* after = nullptr;
        const long value = parse_number(p, &after, 10);
        if (value > FIELD_LIMIT) return true;
        p = after > p ? after : p + 1;
    }
    return false;
}
