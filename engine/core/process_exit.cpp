/*
 * Unwinds a run that cannot go on, with a thread-local flag choosing which exception is thrown.
 */
#include "core/process_exit.h"

#include <cstdio>

#include "osdep/temp_registry.h"

namespace {
ExitHook exit_hook = nullptr;
thread_local bool ahead_thread = false;
}  // namespace

AheadThreadScope::AheadThreadScope() { ahead_thread = true; }
AheadThreadScope::~AheadThreadScope() { ahead_thread = false; }
bool on_ahead_thread() { return ahead_thread; }

void abandon_if_ahead() {
    if (ahead_thread) throw WorkAbandoned();
}

ExitHook set_exit_hook(ExitHook hook) {
    ExitHook old = exit_hook;
    exit_hook = hook;
    return old;
}

void eng_exit(int status, const char* reason) {
    // Comes first because a helper thread must leave before the flush, the removal of temporary
    // files and the hook.
    abandon_if_ahead();
    std::fflush(stdout);
    std::fflush(stderr);
    // Files the run made for itself never outlive it, whatever ends it.
    remove_registered_temps();
    if (exit_hook) exit_hook(status);
    // Reached when no hook is set or the hook returns.
    throw ExitRequest(status, reason ? reason : "");
}
