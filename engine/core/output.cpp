/*
 * Carries the engine's text to the registered host or, without one, to the console. The three
 * output calls run the barrier hook before anything else, so what the hook does comes ahead of the
 * new text.
 */
#include "core/output.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/console.h"
#include "core/engine_host.h"
#include "core/engine_state.h"

namespace {
constexpr size_t PRINT_BUFFER = 1024;

// The formatted text, whole whatever its length (long paths).
std::string format_text(const char* format, std::va_list args) {
    char small[PRINT_BUFFER];
    std::va_list again;
    // The first vsnprintf uses up args, so the second pass over a long text needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    std::string text;
    if (n >= static_cast<int>(sizeof small)) {
        // One byte more for the terminator, cut off again below. A text of exactly 1024 characters
        // already comes here, as its terminator does not fit in small.
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&text[0], text.size(), format, again);
        text.resize(static_cast<size_t>(n));
    } else if (n > 0) {
        text.assign(small, static_cast<size_t>(n));
    }
    va_end(again);
    return text;
}
OutputBarrier barrier_set = nullptr;
}  // namespace

// The previous hook is returned so that a caller can put it back; null means no hook.
OutputBarrier set_output_barrier(OutputBarrier barrier) {
    OutputBarrier previous = barrier_set;
    barrier_set = barrier;
    return previous;
}

void output_barrier() {
    if (barrier_set) barrier_set();
}

int eng_message(const char* caption, const char* text) {
    output_barrier();
    if (EngineHost* host = current_host()) return host->error_box(caption, text);
    return con_printf("%s", text);
}

int eng_printf(const char* format, ...) {
    output_barrier();
    std::va_list args;
    va_start(args, format);
    const std::string text = format_text(format, args);
    va_end(args);
    if (EngineHost* host = current_host()) return host->print(text.c_str());
    // Without a host the barrier runs a second time, inside eng_message.
    return eng_message("QX ENGINE", text.c_str());
}

int eng_list(const char* format, ...) {
    output_barrier();
    std::va_list args;
    va_start(args, format);
    const std::string text = format_text(format, args);
    va_end(args);
    if (EngineHost* host = current_host()) return host->print(text.c_str());
    return con_write_data(text.c_str());
}
