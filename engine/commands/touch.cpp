// touch: as the Unix command of that name. Its messages go to the standard
// error stream, not through the engine's output.
#include <fcntl.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "commands/builtins.h"
#include "commands/option_parser.h"
#include "core/printable.h"
#include "osdep/file_attrs.h"
#include "osdep/file_io.h"
#include "osdep/file_times.h"

namespace {

bool all_digits(const char* text) {
    if (!*text) return false;
    for (; *text; ++text)
        if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    return true;
}

}  // namespace

int touch(int count, char** words) {
    // Both counters start at 1; -a and -m each favour their own time, so
    // that only the named time changes unless both are named.
    int access = 1;
    int modification = 1;
    bool no_create = false;
    int errors = 0;
    int c;
    while ((c = opt_parse(count, words, "amc")) != -1) {
        switch (c) {
            case 'a':
                ++access;
                --modification;
                break;
            case 'm':
                ++modification;
                --access;
                break;
            case 'c': no_create = true; break;
            default: ++errors; break;
        }
    }
    int index = opt_state.optind;
    if (index >= count || errors) {
        std::fputs("usage: touch [-amc] [mmddhhmm[yy]] file ...\n", stderr);
        return 2;
    }

    bool have_date = false;
    int64_t when = 0;
    // The first operand is a date only when a file follows it: a lone
    // operand is the file, whatever its name ("12311200").
    if (index + 1 < count && all_digits(words[index])) {
        if (!touch_date(words[index], &when)) {
            std::fputs("date: bad conversion\n", stderr);
            return 2;
        }
        have_date = true;
        ++index;
    }
    // Without a date and with both times to change, the system sets its own
    // current time; otherwise the one time that changes takes the clock's.
    const bool system_now = !have_date && access > 0 && modification > 0;
    if (!have_date) when = static_cast<int64_t>(std::time(nullptr));

    int failures = 0;
    for (; index < count; ++index) {
        const char* path = words[index];
        FileStatus st;
        if (file_status(path, &st) != 0) {
            if (no_create) {
                ++failures;
                continue;
            }
            int fd = qx_open(path, O_WRONLY | O_CREAT, 0666);
            if (fd < 0) {
                std::fprintf(stderr, "touch: %s cannot create: %s\n", printable_name(path).c_str(),
                             std::strerror(errno));
                ++failures;
                continue;
            }
            qx_close(fd);
            if (file_status(path, &st) != 0) {
                std::fprintf(stderr, "touch: %s cannot stat: %s\n", printable_name(path).c_str(),
                             std::strerror(errno));
                ++failures;
                continue;
            }
        }
        int64_t access_time = when;
        int64_t modification_time = when;
        if (modification <= 0) modification_time = st.mtime;
        if (access <= 0) access_time = st.atime;
        int rc = system_now ? set_file_times_now(path) : set_file_times(path, access_time, modification_time);
        if (rc != 0) {
            std::fprintf(stderr, "touch: cannot change times on %s: %s\n", printable_name(path).c_str(),
                         std::strerror(rc));
            ++failures;
        }
    }
    return failures;
}
