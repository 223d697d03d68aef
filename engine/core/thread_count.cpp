/*
 * Derives a default thread count from the machine and validates one given as text.
 */
#include "core/thread_count.h"

#include <thread>

namespace {
constexpr int DEFAULT_THREADS_MOST = 8;
constexpr int THREADS_MOST = 64;
}  // namespace

int default_thread_count() {
    const unsigned cores = std::thread::hardware_concurrency();
    // Zero means the library cannot tell the number of cores.
    if (cores == 0) return 1;
    return cores < DEFAULT_THREADS_MOST ? static_cast<int>(cores) : DEFAULT_THREADS_MOST;
}

bool parse_threads(const char* text, int* threads) {
    if (!text) return false;
    int value = 0;
    if (*text < '0' || *text > '9') return false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Checked per digit so that long input cannot overflow value: 999 fails at 99.
        if (value > THREADS_MOST) return false;
    }
    if (*text != '\0' || value < 1) return false;
    *threads = value;
    return true;
}
