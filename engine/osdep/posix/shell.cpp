/*
 * Runs a shell and waits for it to end, and tells which standard streams are terminals.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "osdep/paths.h"

extern char** environ;

// COMSPEC when set, else the user's SHELL, else /bin/sh.
void run_shell() {
    const char* shell = std::getenv("COMSPEC");
    if (!shell || !*shell) shell = std::getenv("SHELL");
    if (!shell || !*shell) shell = "/bin/sh";
    char* argv[] = {const_cast<char*>(shell), nullptr};
    pid_t pid;
    // posix_spawn does not search PATH, so shell must be a path. A failed start returns without a
    // word.
    if (posix_spawn(&pid, shell, nullptr, nullptr, argv, environ) != 0) return;
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

int stdin_is_terminal() { return isatty(STDIN_FILENO) ? 1 : 0; }
int stderr_is_terminal() { return isatty(STDERR_FILENO) ? 1 : 0; }

// The controlling terminal, which can be read even when standard input is redirected.
void* open_terminal_input() { return std::fopen("/dev/tty", "r"); }

int stdout_is_terminal() { return isatty(STDOUT_FILENO) ? 1 : 0; }

void use_binary_mode(void*) {}
