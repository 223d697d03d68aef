/*
 * Checks local_time and local_seconds, which convert between seconds since 1970 and calendar
 * fields, against the C library's mktime in several zones. It then checks the hours around clock
 * changes and fields beyond their normal range. The zone is read from TZ, so it is set before any
 * conversion.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "osdep/local_time.h"
#include "support/scratch_dir.h"

namespace {

struct InZone {
    EnvScope tz;
    explicit InZone(const char* zone) : tz("TZ", zone) { ::tzset(); }
    ~InZone() { ::tzset(); }
};

// Takes the month from 1 and the full year. Nothing is range-checked, so a test can pass month 13
// or day 0. tm_isdst of -1 leaves it to the conversion to decide on summer time.
std::tm wall(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return t;
}

int64_t seconds_of(const std::tm& t) {
    int64_t s = -1;
    // EXPECT is used because the fatal ASSERT macros work only in functions returning void.
    EXPECT_TRUE(local_seconds(t, &s));
    return s;
}

TEST(LocalTime, BothWaysAgreeWithTheCLibrary) {
    const char* zones[] = {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0",
                           "<+1345>-13:45<+1245>,M4.1.0/3,M9.5.0/2:45"};
    // 1616893199 is the last second before the 2021 spring change in the second zone, and
    // 951782400 is a leap day, 29 February 2000.
    const int64_t times[] = {0,          315532800,  840115846,  946684799,  951782400, 1616893199,
                             1616896800, 1635645600, 1700000000, 4102444800, 4354819198};
    for (const char* zone : zones) {
        InZone in(zone);
        for (int64_t t : times) {
            std::tm fields{};
            ASSERT_TRUE(local_time(t, &fields)) << zone << " " << t;
            std::tm copy = fields;
            // mktime must work out summer time by itself; seconds_of below gets the fields as
            // local_time filled them.
            copy.tm_isdst = -1;
            EXPECT_EQ(static_cast<int64_t>(std::mktime(&copy)), t) << zone << " " << t;
            EXPECT_EQ(seconds_of(fields), t) << zone << " " << t;
        }
    }
}

TEST(LocalTime, ClockChangesAndCarriedFields) {
    InZone cet("CET-1CEST,M3.5.0,M10.5.0/3");
    // 02:30 on 31 October 2021 happens twice: the earlier, summer-time one.
    EXPECT_EQ(seconds_of(wall(2021, 10, 31, 2, 30, 0)), 1635640200);
    // 02:30 on 28 March 2021 never happens: read as winter time, 03:30 summer.
    EXPECT_EQ(seconds_of(wall(2021, 3, 28, 2, 30, 0)), 1616895000);
    // Fields beyond their range carry over, as mktime's do.
    EXPECT_EQ(seconds_of(wall(2020, 13, 1, 0, 0, 0)), seconds_of(wall(2021, 1, 1, 0, 0, 0)));
    // Day 0 of March is the last of February, and its hour 24 is midnight on 1 March.
    EXPECT_EQ(seconds_of(wall(2021, 3, 0, 24, 0, 0)), seconds_of(wall(2021, 3, 1, 0, 0, 0)));
    // Month -1 of 2021 is November 2020. That month has 30 days, so both sides carry on to 1
    // December.
    EXPECT_EQ(seconds_of(wall(2021, -1, 31, 0, 0, 0)), seconds_of(wall(2020, 11, 31, 0, 0, 0)));
    EXPECT_EQ(seconds_of(wall(2021, 1, 1, 0, 0, -1)), seconds_of(wall(2020, 12, 31, 23, 59, 59)));
}

}  // namespace
