// The coder's progress display: a line with one dot per mark to come, then
// an "o" over each dot as the plain bytes pass.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "compeng/lh5_job.h"
#include "core/console.h"

namespace {

constexpr int LINE_BUFFER = 512;
constexpr int PROGRESS_MARKS = 64;   // at most this many marks, less the name
constexpr int64_t MARK_UNIT = 8192;  // a step is a whole number of windows

// Formats one line into the console's line buffer (cut cleanly when too
// long). The display is the console's progress channel: shown on a
// terminal, never written into the files and pipes of a run's output.
void progress_line(const char* format, ...) {
    char line[LINE_BUFFER];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    con_write_progress(line);
}

void mark(char c) {
    const char text[2] = {c, '\0'};
    con_write_progress(text);
}

}  // namespace

void Lh5Job::progress_start(const char* name, int32_t size, const char* verb) {
    if (!progress_on) return;
    const int64_t m = PROGRESS_MARKS - static_cast<int64_t>(std::strlen(name));
    progress_line("\r%s\t- %s :  ", name, verb);
    const int64_t span = (m > 0 ? m : 1) * MARK_UNIT;
    const int64_t bytes = size > 0 ? size : 0;
    progress_step = ((bytes + span - 1) / span) * MARK_UNIT;
    const int64_t due = progress_step != 0 ? (bytes + progress_step - 1) / progress_step : 0;
    for (int64_t k = 0; k < due; ++k) mark('.');
    progress_next = 0;
    progress_line("\r%s\t- %s :  ", name, verb);
    progress_bytes = 0;
}

void Lh5Job::progress_tick() {
    if (!progress_on || progress_step == 0) return;
    while (progress_bytes > progress_next) {
        mark('o');
        progress_next += progress_step;
    }
}

void Lh5Job::progress_done(const char* name, const char* verb) {
    if (!progress_on) return;
    progress_line("\r%s\t- %s\n", name, verb);
}

void Lh5Job::progress_done_pct(const char* name, const char* verb, int pct) {
    if (!progress_on) return;
    progress_line("\r%s\t- %s(%d%%)\n", name, verb, pct > 100 ? 100 : pct);
}
