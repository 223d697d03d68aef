#include <fcntl.h>

#include <initializer_list>
#include <signal.h>
#include <unistd.h>

#include "osdep/temp_registry.h"

namespace {

volatile sig_atomic_t noting = 0;
volatile sig_atomic_t noted = 0;
// An empty input put over the standard input once an interrupt is noted:
// a question that was about to read its answer then reads none, where a
// read begun just after the signal would otherwise wait for ever.
volatile sig_atomic_t empty_input = -1;

[[noreturn]] void end_now(int sig) {
    remove_registered_temps();
    // End as the signal would have, so that the caller sees the cause.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    // The signal is held while its handler runs: let it through now.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void on_interrupt(int sig) {
    if (noting && !noted) {
        noted = sig;
        if (empty_input >= 0) dup2(empty_input, STDIN_FILENO);
        return;
    }
    end_now(sig);
}

}  // namespace

void note_first_interrupt() {
    if (empty_input < 0) empty_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    noting = 1;
}

int interrupt_noted() { return noted; }

void end_as_interrupted(int sig) { end_now(sig); }

void install_interrupt_cleanup() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = on_interrupt;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}

InterruptsHeld::InterruptsHeld() {
    static_assert(sizeof(sigset_t) <= sizeof saved_, "a signal mask fits");
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, reinterpret_cast<sigset_t*>(saved_));
}

InterruptsHeld::~InterruptsHeld() { sigprocmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(saved_), nullptr); }
