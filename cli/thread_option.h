// The -j option of the verbs that code members on several threads.
#pragma once

// Reads a -j value: a whole number from 1 to 64. False for anything else.
bool parse_threads(const char* text, int* threads);
// The usage error of a -j value parse_threads refused.
constexpr const char* THREADS_USAGE = "-j wants a number of threads from 1 to 64";
