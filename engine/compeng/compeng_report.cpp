#include <cerrno>
#include <cstdio>

#include "compeng/lh5.h"
#include "core/process_exit.h"

namespace {

void report(const char* kind, const char* subject, const char* message) {
    std::fprintf(stderr, "%s: %s%s ", "compeng", kind, subject);
    std::fflush(stderr);
    if (errno == 0)
        std::fprintf(stderr, "%s\n", message);
    else
        std::perror(message);
}

}  // namespace

void compeng_error(const char* subject, const char* message) { report("Error: ", subject, message); }

void compeng_fatal(const char* message) {
    report("Fatal error:", "", message);
    eng_exit(1);
}
