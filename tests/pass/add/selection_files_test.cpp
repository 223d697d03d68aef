// Selection of files found on disk by name pattern (-s) and by date (-N),
// and the member record made from a search record.
#include <cstring>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "add_scratch.h"
#include "archive/archive_times.h"
#include "archive/tar_member.h"
#include "core/engine_state.h"
#include "osdep/dir_search.h"
#include "osdep/dos_dates.h"
#include "osdep/platform.h"
#include "pass/add_paths.h"
#include "pass/selection.h"

namespace {

// Builds a search record as if the file had been found on disk. Fields not given are zero, and the
// default attribute 0x20 is that of an ordinary file.
dta record(const char* name, uint32_t attr = 0x20, uint32_t time = 0) {
    dta d{};
    std::strcpy(d.name, name);
    d.attr = attr;
    d.time = time;
    return d;
}

// Local calendar seconds of a date and time.
time_t local(int year, int month, int day, int hour, int minute, int second) {
    // struct tm counts years from 1900 and months from 0. The -1 lets mktime work out daylight
    // saving time for that date, so the hour is the one on the local clock.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

using SelectionFiles = AddScratch;

// No patterns at all select each file, but a list holding only an empty pattern selects none: it
// counts as given and matches nothing. The directory "some/dir" plays no part in the match.
TEST_F(SelectionFiles, PatternsMatchTheFoundNameOnly) {
    struct Case {
        std::vector<std::string> patterns;
        const char* name;
        uint32_t attr;
        int selected;
    };
    const Case cases[] = {
        {{}, "anything.bin", 0x20, 1},
        {{}, "label", 0x08, 0},               // volume labels never
        {{"*.TXT"}, "read.me.txt", 0x20, 1},  // case-blind, last dot counts
        {{"*.txt"}, "notes.doc", 0x20, 0},
        {{"", "*.doc"}, "notes.doc", 0x20, 1},  // empty patterns are passed by
        {{""}, "notes.doc", 0x20, 0},
        {{"a?c"}, "ac", 0x20, 0},
        {{"x*", "*.c"}, "main.c", 0x20, 1},
    };
    for (const Case& c : cases) {
        select_list.assign(c.patterns.begin(), c.patterns.end());
        dta d = record(c.name, c.attr);
        EXPECT_EQ(selected_file("some/dir", &d, nullptr), c.selected) << c.name;
    }
    // select_list is shared by the whole program; patterns left in it would filter the files of
    // later tests.
    select_list.clear();
}

TEST_F(SelectionFiles, NewerThanIsStrictlyNewer) {
    // The seconds are even because a packed DOS time stores them in steps of two. An odd second
    // would not survive packing, and the row for the file's own time would compare a different
    // moment.
    const time_t when = local(2021, 6, 15, 10, 20, 30);
    const uint32_t packed = pack_dos_time(when);
    dta d = record("f.txt", 0x20, packed);
    struct Case {
        int64_t newer_than;
        int selected;
    };
    const Case cases[] = {
        {0, 1},                       // off
        {when - 1, 1},    {when, 0},  // its own time: not newer
        {when + 3600, 0}, {local(1999, 1, 1, 0, 0, 0), 1},
    };
    for (const Case& c : cases) {
        newer_than = static_cast<int32_t>(c.newer_than);
        EXPECT_EQ(selected_file("", &d, nullptr), c.selected) << c.newer_than;
    }
    newer_than = 0;
}

// The date holds in both checks and only the name changes, so the second refusal comes from the
// pattern alone.
TEST_F(SelectionFiles, PatternAndDateMustBothHold) {
    const time_t when = local(2022, 3, 4, 5, 6, 8);
    dta d = record("keep.txt", 0x20, pack_dos_time(when));
    select_list = {"*.txt"};
    newer_than = static_cast<int32_t>(when - 10);
    EXPECT_EQ(selected_file("", &d, nullptr), 1);
    std::strcpy(d.name, "keep.doc");
    EXPECT_EQ(selected_file("", &d, nullptr), 0);
    select_list.clear();
    newer_than = 0;
}

TEST_F(SelectionFiles, MemberFromSearchRecord) {
    const time_t when = local(1996, 8, 15, 13, 30, 44);
    dta d = record("name.txt", 0x21, pack_dos_time(when));
    d.size = 737;
    TARMEMBER m;
    // A leftover value, to show that the call resets the field instead of leaving it.
    m.nm1 = 269;
    ASSERT_EQ(dta_to_member(&m, "dir/sub", &d), 0);
    EXPECT_STREQ(m.name, "dir/sub/name.txt");
    EXPECT_EQ(m.size, 737);
    EXPECT_EQ(m.size_of_file, 737);
    EXPECT_EQ(m.nm1, 0);
    EXPECT_EQ(m.attr, 0x21u);
    // The packed value has the date in its upper 16 bits and the time in the lower. For 15 August
    // 1996 the date is 16 * 512 + 8 * 32 + 15 = 8463, and 13:30:44 is 13 * 2048 + 30 * 32 + 22 =
    // 27606.
    EXPECT_EQ(static_cast<uint32_t>(m.tardate), pack_dos_time(when) >> 16);
    EXPECT_EQ(m.tartime, pack_dos_time(when) & 0xFFFFu);
    EXPECT_EQ(m.time.year, 1996);
    // Months count from 0 here, so August is 7, while the packed date counts from 1.
    EXPECT_EQ(m.time.month, 7);
    EXPECT_EQ(m.time.day, 15);
    EXPECT_EQ(m.time.hour, 13);
    EXPECT_EQ(m.time.minute, 30);
    EXPECT_EQ(m.time.second, 44);
    EXPECT_EQ(TARTIME2unixtime(&m.time), when);

    // Without a prefix no separator is put in front of the name.
    ASSERT_EQ(dta_to_member(&m, "", &d), 0);
    EXPECT_STREQ(m.name, "name.txt");
    // A directory's own member name ends in a separator.
    dta dir = record("", 0x10, pack_dos_time(when));
    ASSERT_EQ(dta_to_member(&m, "dir", &dir), 0);
    EXPECT_EQ(std::string(m.name), std::string("dir") + PATH_SEP);
}

TEST_F(SelectionFiles, MemberNameThatDoesNotFitIsRefused) {
    dta d = record("file.txt");
    TARMEMBER m;
    std::string prefix(250, 'p');
    // 250 characters, a separator and 8 more make 259, over the limit of 255. The name is left
    // empty, not cut.
    EXPECT_EQ(dta_to_member(&m, prefix.c_str(), &d), -1);
    EXPECT_STREQ(m.name, "");
    std::string exact(255 - 9, 'p');  // prefix + "/" + 8 characters = 255
    EXPECT_EQ(dta_to_member(&m, exact.c_str(), &d), 0);
    EXPECT_EQ(std::strlen(m.name), 255u);
}

}  // namespace
