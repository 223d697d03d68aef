/*
 * Parses a thread count strictly: digits only, from 1 to 64, with *threads left untouched on
 * refusal.
 */
#include "thread_option.h"

namespace {
constexpr int THREADS_MOST = 64;
}  // namespace

bool parse_threads(const char* text, int* threads) {
    if (!text) return false;
    int value = 0;
    if (*text < '0' || *text > '9') return false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Checked after each digit, so value cannot overflow.
        if (value > THREADS_MOST) return false;
    }
    if (*text != '\0' || value < 1) return false;
    *threads = value;
    return true;
}
