/*
 * Checks the conversions between seconds since 1970, packed DOS dates and Windows file times, then
 * the parsers for numbers, times and dates as typed by a user. Packing works in local time, so
 * those tests fix the zone first. The parsers report where they stopped, and the tables check that
 * position along with the value. Fields too large to handle must be refused, not wrapped.
 */
#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <string>

#include "osdep/dos_dates.h"
#include "support/scratch_dir.h"

namespace {

// Local time is what the DOS fields hold: run under a fixed zone.
struct InZone {
    EnvScope tz;
    // TZ is set in the initializer, before the body runs, so tzset reads the new zone.
    explicit InZone(const char* zone) : tz("TZ", zone) { ::tzset(); }
    ~InZone() { ::tzset(); }
};

// Builds the expected value independently of the tested code. 1996-08-15 13:30:46 gives the date
// 16 << 9 | 8 << 5 | 15 = 8463 and the time 13 << 11 | 30 << 5 | 23 = 27607, with the date in the
// upper half. Seconds are halved to fit five bits.
uint32_t fields(int year, int month, int day, int hour, int minute, int second) {
    uint32_t date = static_cast<uint32_t>(day) | static_cast<uint32_t>(month) << 5 |
                    static_cast<uint32_t>(year - 1980) << 9;
    uint32_t time = static_cast<uint32_t>(second / 2) | static_cast<uint32_t>(minute) << 5 |
                    static_cast<uint32_t>(hour) << 11;
    return date << 16 | time;
}

// Covers both ends of the range. The year has seven bits, so 1980 + 127 = 2107 is the last; times
// outside the range pack to 0.
TEST(DosDates, PackedFields) {
    InZone utc("UTC0");
    uint32_t packed = pack_dos_time(840115846);  // 1996-08-15 13:30:46
    EXPECT_EQ(packed >> 25, 16u) << "1996 is 16 years after 1980";
    EXPECT_EQ(packed, fields(1996, 8, 15, 13, 30, 46));
    EXPECT_EQ(pack_dos_time(315532800), fields(1980, 1, 1, 0, 0, 0));
    EXPECT_EQ(pack_dos_time(4354819198), fields(2107, 12, 31, 23, 59, 58));
    EXPECT_EQ(pack_dos_time(315532799), 0u) << "before 1980 there is no DOS date";
    EXPECT_EQ(pack_dos_time(4354819198 + 2), 0u) << "after 2107 the year field overflows";
}

TEST(DosDates, RoundTripInLocalTime) {
    InZone cet("CET-1CEST,M3.5.0,M10.5.0/3");
    // The zone is an hour ahead of UTC in winter, so 315532800 - 3600 is local midnight on 1
    // January 1980, the earliest time that packs. 1616895000 lies half an hour after the spring
    // clock change. None of the times falls in the autumn hour that occurs twice, which packed
    // fields could not tell apart.
    const int64_t times[] = {840115846,         315532800 - 3600, 1616895000,
                             1616895000 + 3600, 946684799,        1700000000};
    for (int64_t t : times) {
        uint32_t packed = pack_dos_time(t);
        ASSERT_NE(packed, 0u) << t;
        // An odd second is lost in packing: 946684799 comes back as 946684798.
        EXPECT_EQ(unpack_dos_time(packed), t - (t % 2)) << t << ": two-second steps";
    }
    EXPECT_EQ(pack_dos_time(315532800 - 3601), 0u) << "1979 in local time";
    EXPECT_EQ(unpack_dos_time(0), -1) << "day 0 of month 0 is no date";
}

TEST(DosDates, FileTimes) {
    const uint64_t epoch = 116444736000000000ull;  // 1970-01-01 in 100 ns ticks since 1601
    EXPECT_EQ(file_time_to_seconds(epoch), 0);
    // 864000000000 ticks are one day, and 9999999 more are one tick short of a second.
    EXPECT_EQ(file_time_to_seconds(epoch + 864000000000ull + 9999999), 86400) << "ticks are cut";
    EXPECT_EQ(file_time_to_seconds(0), -11644473600);
}

// With base 0 the prefix picks the base, and a base can be given in brackets: "0[3]21" is 2 * 3 +
// 1 = 7. A prefix without valid digits counts as a plain 0 with one character used, and "08" is
// read as decimal. Text without a number uses no characters, while an overlong one gives LONG_MAX
// and is consumed whole.
TEST(ParseNumber, BasesAndEnds) {
    struct Case {
        const char* text;
        int base;
        long value;
        size_t used;  // characters taken, blanks and sign included
    } cases[] = {
        {"0x1F", 0, 31, 4},
        {"0b101", 0, 5, 5},
        {"017", 0, 15, 3},
        {"0[3]21", 0, 7, 6},
        {"08", 0, 8, 2},
        {"09:", 0, 9, 2},
        {"  42z", 0, 42, 4},
        {"-12", 0, -12, 3},
        {"+7", 0, 7, 2},
        {"ff", 16, 255, 2},
        {"0", 0, 0, 1},
        {"0x", 0, 0, 1},
        {"0xg", 0, 0, 1},
        {"0[99]5", 0, 0, 1},
        {"abc", 0, 0, 0},
        {"", 0, 0, 0},
        {"0[36]zz", 0, 35 * 36 + 35, 7},
        {"99999999999999999999999", 10, LONG_MAX, 23},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(parse_number(c.text, &end, c.base), c.value) << c.text;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.used) << c.text;
    }
}

// Excess seconds and minutes carry upwards, but hours are not cut to a day: 99999 seconds are 1666
// minutes and 39 seconds, 101665 minutes are 1694 hours and 25 minutes, which makes 101693:25:39.
// An am or pm counts only directly after the digits; after a blank, parsing stops before it.
TEST(ParseTime, Forms) {
    struct Case {
        const char* text;
        bool ok;
        int hour, minute, second;
        size_t used;
    } cases[] = {
        {"1:30pm", true, 13, 30, 0, 6},
        {"12:00am", true, 0, 0, 0, 7},
        {"10:75", true, 11, 15, 0, 5},
        {"1:30 pm", true, 1, 30, 0, 4},
        {"23:59:59", true, 23, 59, 59, 8},
        {"1:02:75", true, 1, 3, 15, 7},
        {"12:30pm", true, 12, 30, 0, 7},
        {"9pm", true, 21, 0, 0, 3},
        {" 08:09", true, 8, 9, 0, 6},
        {"7", true, 7, 0, 0, 1},
        {"1-30", false, 0, 0, 0, 0},
        {"1:30x", false, 0, 0, 0, 0},
        {"1:30pmx", false, 0, 0, 0, 0},
        {"noon", false, 0, 0, 0, 0},
        // Fields too large to carry into hours without overflow are refused.
        {"99999:99999:99999", true, 101693, 25, 39, 17},
        {"99999999999999999999:6000", false, 0, 0, 0, 0},
        {"1:99999999999999999999", false, 0, 0, 0, 0},
        {"100000pm", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        struct tm tm {};
        const char* end = nullptr;
        ASSERT_EQ(parse_time(c.text, &end, &tm), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(tm.tm_hour, c.hour) << c.text;
        EXPECT_EQ(tm.tm_min, c.minute) << c.text;
        EXPECT_EQ(tm.tm_sec, c.second) << c.text;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.used) << c.text;
    }
}

// Fields are month, day and year joined by hyphens. In "8-1996" the second number is taken as the
// year and the day becomes 1. 4294967297 is 2^32 + 1, which would pass for month 1 if it were cut
// to 32 bits.
TEST(ParseDate, Forms) {
    struct Case {
        const char* text;
        bool ok;
        int mon, mday, year;  // year -1: left as it was
    } cases[] = {
        {"8-15-96", true, 7, 15, 96},
        {"08-15-1996", true, 7, 15, 96},
        {"8-1996", true, 7, 1, 96},
        {"12-31-2005", true, 11, 31, 105},
        {"8-15", true, 7, 15, -1},
        {"8-15 x", true, 7, 15, -1},
        {"8/15/96", false, 0, 0, 0},
        {"8-x", false, 0, 0, 0},
        {"x", false, 0, 0, 0},
        {"1-2-99999999999999999999", false, 0, 0, 0},
        {"4294967297-1", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        struct tm tm {};
        // A year of -1 is a marker: it is still there afterwards if the text named no year. In
        // struct tm months count from 0 and years from 1900, so 2005 is 105.
        tm.tm_year = -1;
        ASSERT_EQ(parse_date(c.text, nullptr, &tm), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(tm.tm_mon, c.mon) << c.text;
        EXPECT_EQ(tm.tm_mday, c.mday) << c.text;
        EXPECT_EQ(tm.tm_year, c.year) << c.text;
    }
}

// Tells a field that is too large from text that is simply no date: "noon" fails to parse as well,
// but is not reported here.
TEST(ParseDate, FieldOutOfRangeIsTold) {
    EXPECT_TRUE(date_field_out_of_range("1-2 99999999999999999999:6000"));
    EXPECT_TRUE(date_field_out_of_range("100000"));
    EXPECT_FALSE(date_field_out_of_range("12-31-2005 23:59:59"));
    EXPECT_FALSE(date_field_out_of_range("noon"));
}

TEST(ParseDateTime, EitherOrder) {
    for (const char* text : {"1:30pm 8-15-96", "8-15-96 1:30pm"}) {
        struct tm tm {};
        const char* end = nullptr;
        ASSERT_TRUE(parse_date_time(text, &end, &tm)) << text;
        EXPECT_EQ(tm.tm_hour, 13) << text;
        EXPECT_EQ(tm.tm_min, 30) << text;
        EXPECT_EQ(tm.tm_mon, 7) << text;
        EXPECT_EQ(tm.tm_mday, 15) << text;
        EXPECT_EQ(tm.tm_year, 96) << text;
        // The end must be at the terminator, which shows that both parts were consumed in either
        // order.
        EXPECT_EQ(*end, '\0') << text;
    }
    struct tm tm {};
    EXPECT_FALSE(parse_date_time("soon", nullptr, &tm));
}

}  // namespace
