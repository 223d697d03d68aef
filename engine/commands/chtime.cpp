// chtime: a file's time from the current member, with the date or the time
// of day replaced.
#include <ctime>

#include "archive/archive_times.h"
#include "archive/tar_member.h"
#include "commands/builtins.h"
#include "commands/dispatcher.h"
#include "commands/option_parser.h"
#include "osdep/dos_dates.h"
#include "osdep/file_attrs.h"
#include "osdep/file_times.h"

int chtime(int count, char** words) {
    struct tm date = {};
    struct tm time_of_day = {};
    bool have_date = false;
    bool have_time = false;
    int c;
    while ((c = opt_parse(count, words, "t:d:")) != -1) {
        // A date or time that does not parse, like an unknown option, is
        // passed over.
        struct tm parsed = {};
        if (c == 'd' && opt_state.optarg && parse_date(opt_state.optarg, nullptr, &parsed)) {
            date = parsed;
            have_date = true;
        } else if (c == 't' && opt_state.optarg && parse_time(opt_state.optarg, nullptr, &parsed)) {
            time_of_day = parsed;
            have_time = true;
        }
    }
    if (!have_date && !have_time) return 0;
    if (opt_state.optind >= count) return 0;
    const char* path = words[opt_state.optind];

    // The member of the file being processed carries the time to start from;
    // run on its own, the file's own modification time serves.
    TARMEMBER own;
    TARMEMBER* member = command_member();
    if (!member) {
        FileStatus st;
        if (file_status(path, &st) != 0) return 0;
        unixtime2TARTIME(&own.time, st.mtime);
        member = &own;
    }
    TARTIME t = member->time;
    if (have_time) {
        t.hour = time_of_day.tm_hour;
        t.minute = time_of_day.tm_min;
        t.second = time_of_day.tm_sec;
    }
    if (have_date) {
        t.month = date.tm_mon;
        t.day = date.tm_mday;
        // Two-digit years: member times begin in 1980, so "05" is 2005.
        int year = date.tm_year;
        if (year < 80) year += 100;
        t.year = year + 1900;
    }
    member->time = t;
    const int64_t seconds = TARTIME2unixtime(&member->time);
    set_file_times(path, seconds, seconds);
    return 0;
}
