/*
 * Builds the coder's error lines and prints them on standard error or, while the calling thread
 * has a capture set, appends them to its string; a fatal one goes on to eng_exit.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "compeng/lh5.h"
#include "core/process_exit.h"

namespace {

// One per thread, so jobs decoding at once keep their lines apart; null means print.
thread_local std::string* captured = nullptr;

void report(const char* kind, const char* subject, const char* message) {
    if (captured) {
        // The same line as below, kept for the caller to print.
        *captured += std::string("compeng") + ": " + kind + subject + " ";
        // As perror does, an empty message drops its ": " too.
        if (errno == 0)
            *captured += std::string(message) + "\n";
        else
            *captured += (*message ? std::string(message) + ": " : std::string()) + std::strerror(errno) + "\n";
        return;
    }
    std::fprintf(stderr, "%s: %s%s ", "compeng", kind, subject);
    std::fflush(stderr);
    if (errno == 0)
        std::fprintf(stderr, "%s\n", message);
    else
        std::perror(message);
}

}  // namespace

// The caller hands the returned target back when done, before its own string dies.
std::string* compeng_capture_reports(std::string* into) {
    std::string* previous = captured;
    captured = into;
    return previous;
}

void compeng_error(const char* subject, const char* message) { report("Error: ", subject, message); }

void compeng_fatal(const char* message) {
    abandon_if_ahead();
    // Saved first, since the output calls in report may change errno.
    const int cause = errno;
    report("Fatal error:", "", message);
    // The same words for a front end that has no standard error to show.
    std::string reason = message;
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    if (cause != 0) reason += std::string(": ") + std::strerror(cause);
    eng_exit(1, reason.c_str());
}
