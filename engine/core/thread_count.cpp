#include "core/thread_count.h"

#include <thread>

namespace {
constexpr int DEFAULT_THREADS_MOST = 8;
}  // namespace

int default_thread_count() {
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores == 0) return 1;
    return cores < DEFAULT_THREADS_MOST ? static_cast<int>(cores) : DEFAULT_THREADS_MOST;
}
