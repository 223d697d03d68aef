#include <fcntl.h>
#include <io.h>
#include <process.h>

#include <cstdio>
#include <cstdlib>

#include "osdep/paths.h"

// The command interpreter named by COMSPEC; nothing runs when it is not set.
void run_shell() {
    const char* shell = std::getenv("COMSPEC");
    if (!shell || !*shell) return;
    _spawnl(_P_WAIT, shell, shell, static_cast<const char*>(nullptr));
}

int stdin_is_terminal() { return _isatty(_fileno(stdin)) ? 1 : 0; }
int stderr_is_terminal() { return _isatty(_fileno(stderr)) ? 1 : 0; }

void* open_terminal_input() { return std::fopen("CONIN$", "r"); }

int stdout_is_terminal() { return _isatty(_fileno(stdout)) ? 1 : 0; }

void use_binary_mode(void* stream) { _setmode(_fileno(static_cast<std::FILE*>(stream)), _O_BINARY); }
