/*
 * Checks the conversions between packed DOS date and time words, the broken-down TARTIME and Unix
 * seconds. tar_time_cvt splits the bits and leaves impossible months or minutes as they come.
 * TARTIME2unixtime deals with them: it normalises, takes the present time for an all-zero record,
 * or warns and gives 0. Months count from 0.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "archive/archive_times.h"
#include "archive/engine_init.h"
#include "archive/test_fixtures.h"
#include "support/recording_host.h"

namespace {

struct CvtCase {
    int32_t date;
    uint32_t time;
    TARTIME want;
};

TEST(ArchiveTimes, DosWordsBreakDown) {
    // 8012 is 15 * 512 + 10 * 32 + 12: year 1980 + 15, the tenth month held as 9, day 12. 45056 is
    // 22 * 2048, so 22:00:00.
    const CvtCase cases[] = {
        {8012, 45056, {1995, 9, 12, 22, 0, 0}},
        {0xFFFF, 0, {1980, 14, 31, 0, 0, 0}},                          // no date: 2107 becomes 1980
        {0x0021, 29, {1980, 0, 1, 0, 0, 58}},                          // seconds count in twos
        {0x0000, 0xFFFF, {1980, -1, 0, 31, 63, 62}},                   // no range check
        {0x1F4C | 0x10000, 45056 | 0x10000, {1995, 9, 12, 22, 0, 0}},  // low 16 bits only
    };
    for (const CvtCase& c : cases) {
        TARTIME t{};
        tar_time_cvt(&t, c.date, c.time);
        EXPECT_EQ(t.year, c.want.year) << c.date;
        EXPECT_EQ(t.month, c.want.month) << c.date;
        EXPECT_EQ(t.day, c.want.day) << c.date;
        EXPECT_EQ(t.hour, c.want.hour) << c.date;
        EXPECT_EQ(t.minute, c.want.minute) << c.date;
        EXPECT_EQ(t.second, c.want.second) << c.date;
    }
}

TEST(ArchiveTimes, RoundTripThroughSeconds) {
    TARTIME t{};
    tar_time_cvt(&t, 8012, 45056);
    int64_t s = TARTIME2unixtime(&t);
    TARTIME back{};
    unixtime2TARTIME(&back, s);
    EXPECT_EQ(back.year, 1995);
    EXPECT_EQ(back.month, 9);
    EXPECT_EQ(back.day, 12);
    EXPECT_EQ(back.hour, 22);
}

TEST(ArchiveTimes, OutOfRangeFieldsAreNormalised) {
    TARTIME t{};
    tar_time_cvt(&t, 0xFFFF, 0);
    TARTIME back{};
    unixtime2TARTIME(&back, TARTIME2unixtime(&t));
    // 14 - 12 = 2 carries one year, which makes it March 1981.
    EXPECT_EQ(back.year, 1981);  // month 14 of 1980
    EXPECT_EQ(back.month, 2);    // March 31
}

TEST(ArchiveTimes, AllZeroRecordBecomesNow) {
    TARTIME t{};
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const int64_t s = TARTIME2unixtime(&t);
    EXPECT_GE(s, before);
    EXPECT_LE(s, before + 5);
    // The record itself is filled in as well, not just the returned seconds.
    EXPECT_GE(t.year, 2020);
}

TEST(ArchiveTimes, BeforeNineteenSeventyWarnsAndGivesZero) {
    engine_init();
    ScriptedConsole console;
    ConsoleScope scope(&console);
    TARTIME t{1969, 5, 1, 10, 20, 30};
    EXPECT_EQ(TARTIME2unixtime(&t), 0);
    // The month prints as stored, 5 for June, and the year by its last two digits.
    EXPECT_NE(console.output.find("Warning ! Unable to represent 5-1-69 10:20:30\n"), std::string::npos)
        << console.output;
}

}  // namespace
