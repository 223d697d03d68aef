// Where the engine gives up on the whole run (a declined question it cannot
// go past, memory it cannot do without, a coder that cannot write), it does
// not end the process itself: it unwinds with an ExitRequest, which the
// program's main turns into the exit status, and which the setup flow turns
// into a run that did not complete. Every such place goes through eng_exit,
// so that a test can watch it.
#pragma once

#include <string>
#include <utility>

// Deliberately not a std::exception: a handler for errors must not take a
// request to end the run for one and go on.
class ExitRequest {
public:
    explicit ExitRequest(int status, std::string reason = std::string())
        : status_(status), reason_(std::move(reason)) {}
    // The process's exit status.
    int status() const { return status_; }
    // What made the engine give up, for a front end that shows it; empty
    // when the user chose to end (the question was the message).
    const std::string& reason() const { return reason_; }

private:
    int status_;
    std::string reason_;
};

// A thread that works ahead for the run's own thread (compressing members
// before their turn) never ends the run or speaks for it: where the engine
// would give up on such a thread, it unwinds with WorkAbandoned instead,
// saying nothing and removing nothing, and the run's thread does the same
// work again in its turn, where it meets the failure at the same point of
// the run as without helpers.
class WorkAbandoned {};

// Marks the calling thread as such a helper while it lives.
class AheadThreadScope {
public:
    AheadThreadScope();
    ~AheadThreadScope();
    AheadThreadScope(const AheadThreadScope&) = delete;
    AheadThreadScope& operator=(const AheadThreadScope&) = delete;
};
bool on_ahead_thread();
// Unwinds with WorkAbandoned on a helper thread; returns elsewhere.
void abandon_if_ahead();

using ExitHook = void (*)(int status);

// Flushes the standard streams and unwinds with ExitRequest(status, reason).
// When a hook is set it is called first (a test's hook may throw its own).
[[noreturn]] void eng_exit(int status, const char* reason = nullptr);
// Sets the hook (null removes it); returns the previous one.
ExitHook set_exit_hook(ExitHook hook);
