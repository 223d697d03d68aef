#include "core/process_exit.h"

#include <cstdio>

namespace {
ExitHook exit_hook = nullptr;
}

ExitHook set_exit_hook(ExitHook hook) {
    ExitHook old = exit_hook;
    exit_hook = hook;
    return old;
}

void eng_exit(int status, const char* reason) {
    std::fflush(stdout);
    std::fflush(stderr);
    if (exit_hook) exit_hook(status);
    throw ExitRequest(status, reason ? reason : "");
}
