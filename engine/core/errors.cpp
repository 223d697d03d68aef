/*
 * Turns the engine's current error code into one line of text for the host or the console. A
 * failing step notes an errno value beside its code, and report_error adds that reason later if it
 * reports the same code. The note is a single pair in the run state, so a newer one replaces an
 * older one.
 */
#include "core/errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/engine_host.h"
#include "core/engine_state.h"
#include "core/output.h"
#include "core/printable.h"

namespace {
// Indexed by error code, so the order must follow the enum. The last entry is empty because
// report_error takes the text of ERR_ERRNO from strerror.
constexpr const char* ERROR_TEXTS[ERROR_COUNT] = {
    "No error",
    "End of file",
    "Bad signature",
    "Bad tar file",
    "Unexpected end of file",
    "Unable to open file",
    "Write failed",
    "Unsupported compression method",
    "Internal Error. Please contact publisher of program",
    "Unable to cd to directory correctly",
    "Buffer overflow",
    "System error",
    "",
};
}  // namespace

int reported_errors() { return errors_reported; }

void note_system_reason(int32_t code, int err) {
    // With err 0 the stored code is ERR_NONE, which matches no failure, so an earlier note is
    // dropped as well.
    reason_code = err != 0 ? code : ERR_NONE;
    reason_errno = err;
}

void note_system_reason(int32_t code) { note_system_reason(code, errno); }

const char* system_reason(int32_t code) {
    if (code == ERR_NONE || code != reason_code || reason_errno == 0) return "";
    return std::strerror(reason_errno);
}

const char* error_text(int code) {
    return code >= 0 && code < ERROR_COUNT ? ERROR_TEXTS[code] : "";
}

int report_error(const char* text) {
    if (engine_state->error == ERR_NONE) return 0;
    output_barrier();
    // Read after the barrier, since the hook it runs may change the code.
    int code = engine_state->error;
    if (code == ERR_NONE) return 0;
    ++errors_reported;
    if (code == ERR_ERRNO) {
        // As perror says it, with the name's control characters shown.
        const char* reason = std::strerror(errno);
        if (text && *text)
            std::fprintf(stderr, "%s: %s\n", printable_name(text).c_str(), reason);
        else
            std::fprintf(stderr, "%s\n", reason);
        return 0;
    }
    // The text may be a path of any length: the line is built to fit it.
    std::string line = "qxeng: ";
    if (text && *text) {  // an empty text is no text: no stray blank
        line += printable_name(text);
        line += ' ';
    }
    line += error_text(code);
    if (const char* reason = system_reason(code); *reason) {
        line += ": ";
        line += reason;
        reason_code = ERR_NONE;
    }
    line += ".\n";
    if (EngineHost* host = current_host()) {
        host->ask(ERROR_CAPTION, line.c_str(), ASK_NOTICE, nullptr);
        return 0;
    }
    // Passed through %s because a path in the line may hold percent signs.
    eng_printf("%s", line.c_str());
    return 0;
}
