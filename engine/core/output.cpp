#include "core/output.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/console.h"
#include "core/engine_host.h"
#include "core/engine_state.h"

namespace {
constexpr size_t PRINT_BUFFER = 1024;
}

int eng_message(const char* caption, const char* text) {
    if (EngineHost* host = current_host()) return host->error_box(caption, text);
    return con_printf("%s", text);
}

int eng_printf(const char* format, ...) {
    char small[PRINT_BUFFER];
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string large;
    const char* text = small;
    if (n >= static_cast<int>(sizeof small)) {
        // A line longer than the usual buffer (long paths) is kept whole.
        large.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&large[0], large.size(), format, again);
        large.resize(static_cast<size_t>(n));
        text = large.c_str();
    } else if (n < 0) {
        small[0] = '\0';
    }
    va_end(again);
    if (EngineHost* host = current_host()) return host->print(text);
    return eng_message("QX ENGINE", text);
}
