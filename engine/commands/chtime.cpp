// chtime: a file's time from the current member, with the date or the time
// of day replaced.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "archive/archive_times.h"
#include "archive/tar_member.h"
#include "commands/builtins.h"
#include "commands/dispatcher.h"
#include "commands/option_parser.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/printable.h"
#include "osdep/dos_dates.h"
#include "osdep/file_attrs.h"
#include "osdep/file_times.h"

namespace {
// The option's text with the system's words for err.
void report_refused(int option, const char* text, int err) {
    const int saved = engine_state->error;
    const std::string what = std::string("chtime -") + static_cast<char>(option) + " " + text;
    errno = err;
    engine_state->error = ERR_ERRNO;
    report_error(what.c_str());
    engine_state->error = saved;
}

// The file's name and the system's words for err, on the standard error
// stream as touch says them.
void report_file_failure(const char* what, const char* path, int err) {
    std::fprintf(stderr, "chtime: %s %s: %s\n", what, printable_name(path).c_str(), std::strerror(err));
}
}  // namespace

int chtime(int count, char** words) {
    bool refused = false;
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
            if (parsed.tm_mon < 0 || parsed.tm_mon > 11 || parsed.tm_mday < 1 || parsed.tm_mday > 31) {
                // Numbers in the wrong order ("2020-01-05" is month 2020):
                // taken as they stand, the file would get a time centuries
                // away. It is left alone, and the run says so.
                refused = true;
                report_refused(c, opt_state.optarg, EINVAL);
                continue;
            }
            date = parsed;
            have_date = true;
        } else if (c == 't' && opt_state.optarg && parse_time(opt_state.optarg, nullptr, &parsed)) {
            time_of_day = parsed;
            have_time = true;
        } else if ((c == 'd' || c == 't') && opt_state.optarg && date_field_out_of_range(opt_state.optarg)) {
            // Unlike a text that is no date at all, a number too large for
            // its field is surely a mistake: the file is left alone and the
            // run says that it did not do what it was asked.
            refused = true;
            report_refused(c, opt_state.optarg, ERANGE);
        }
    }
    if (refused) return 1;
    if (!have_date && !have_time) return 0;
    if (opt_state.optind >= count) return 0;
    const char* path = words[opt_state.optind];

    // The member of the file being processed carries the time to start from;
    // run on its own, the file's own modification time serves.
    TARMEMBER own;
    TARMEMBER* member = command_member();
    if (!member) {
        FileStatus st;
        if (const int err = file_status(path, &st); err != 0) {
            report_file_failure("cannot stat", path, err);
            return 1;
        }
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
    if (const int err = set_file_times(path, seconds, seconds); err != 0) {
        // The file keeps its time; the run says so, as touch does.
        report_file_failure("cannot change times on", path, err);
        return 1;
    }
    return 0;
}
