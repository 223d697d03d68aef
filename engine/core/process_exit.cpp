#include "core/process_exit.h"

#include <cstdio>
#include <cstdlib>

namespace {
ExitHook exit_hook = nullptr;
}

ExitHook set_exit_hook(ExitHook hook) {
    ExitHook old = exit_hook;
    exit_hook = hook;
    return old;
}

void eng_exit(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    if (exit_hook) exit_hook(status);
    std::exit(status);
}
