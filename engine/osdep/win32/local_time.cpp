// The C runtime reads the zone once (its tzset runs on first use), so mktime
// serves here.
#include "osdep/local_time.h"

bool local_time(int64_t seconds, std::tm* out) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    if (static_cast<int64_t>(t) != seconds) return false;
    std::tm fields{};
    if (localtime_s(&fields, &t) != 0) return false;
    *out = fields;
    return true;
}

bool local_seconds(const std::tm& fields, int64_t* out) {
    std::tm copy = fields;
    copy.tm_isdst = -1;
    const std::time_t t = std::mktime(&copy);
    if (t == static_cast<std::time_t>(-1)) return false;
    *out = static_cast<int64_t>(t);
    return true;
}
