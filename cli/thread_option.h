// The -j option of the verbs that code members on several threads.
#pragma once

#include "core/thread_count.h"

// The usage error of a -j value parse_threads refused.
constexpr const char* THREADS_USAGE = "-j wants a number of threads from 1 to 64";
