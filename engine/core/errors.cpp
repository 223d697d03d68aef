#include "core/errors.h"

#include <cstdio>
#include <string>

#include "core/engine_host.h"
#include "core/engine_state.h"
#include "core/output.h"

namespace {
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

const char* error_text(int code) {
    return code >= 0 && code < ERROR_COUNT ? ERROR_TEXTS[code] : "";
}

int report_error(const char* text) {
    int code = engine_state->error;
    if (code == ERR_NONE) return 0;
    ++errors_reported;
    if (code == ERR_ERRNO) {
        std::perror(text && *text ? text : nullptr);
        return 0;
    }
    // The text may be a path of any length: the line is built to fit it.
    std::string line = "qxeng: ";
    if (text && *text) {  // an empty text is no text: no stray blank
        line += text;
        line += ' ';
    }
    line += error_text(code);
    line += ".\n";
    if (EngineHost* host = current_host()) {
        host->ask(ERROR_CAPTION, line.c_str(), ASK_NOTICE, nullptr);
        return 0;
    }
    eng_printf("%s", line.c_str());
    return 0;
}
