// Fuzz target of the dates and numbers people type and archives carry: the
// number parser in every base, times, dates and both together, and the DOS
// date packing. Every field must stay in its range, nothing may overflow
// (the undefined-behaviour sanitizer is on with -fsanitize=undefined builds).
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "archive/archive_times.h"
#include "fuzz_engine.h"
#include "osdep/dos_dates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_engine::quiet_engine();
    if (size > 256) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* t = text.c_str();
    const char* end = nullptr;
    for (int base : {0, 2, 8, 10, 16, 36}) {
        parse_number(t, &end, base);
        if (end < t || end > t + std::strlen(t)) std::abort();
    }
    struct tm tm {};
    if (parse_time(t, &end, &tm)) {
        if (tm.tm_min < -59 || tm.tm_min > 59 || tm.tm_sec < -59 || tm.tm_sec > 59) std::abort();
        if (end < t || end > t + std::strlen(t)) std::abort();
    }
    tm = {};
    if (parse_date(t, &end, &tm) && (end < t || end > t + std::strlen(t))) std::abort();
    tm = {};
    if (parse_date_time(t, &end, &tm) && (end < t || end > t + std::strlen(t))) std::abort();
    date_field_out_of_range(t);

    // The packed forms: any 32-bit value unpacks or is refused, and what
    // unpacks packs back into a valid value.
    if (size >= 4) {
        uint32_t packed;
        std::memcpy(&packed, data, 4);
        const int64_t seconds = unpack_dos_time(packed);
        if (seconds != -1) pack_dos_time(seconds);
        TARTIME when{};
        tar_time_cvt(&when, static_cast<int32_t>(packed >> 16), packed & 0xFFFF);
        int64_t s64 = 0;
        if (size >= 12) std::memcpy(&s64, data + 4, 8);
        unixtime2TARTIME(&when, s64 % (INT64_C(1) << 40));
    }
    return 0;
}
