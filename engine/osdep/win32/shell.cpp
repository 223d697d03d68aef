#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "osdep/paths.h"

// The command interpreter named by COMSPEC; nothing runs when it is not set.
void run_shell() {
    const char* shell = std::getenv("COMSPEC");
    if (!shell || !*shell) return;
    _spawnl(_P_WAIT, shell, shell, static_cast<const char*>(nullptr));
}

namespace {

// A console window: _isatty also says yes for NUL and serial ports, which
// would refuse "qxeng a - > NUL" and draw progress into NUL.
int is_console(std::FILE* stream) {
    const intptr_t handle = _get_osfhandle(_fileno(stream));
    DWORD mode = 0;
    return handle != -1 && GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode) ? 1 : 0;
}

}  // namespace

int stdin_is_terminal() { return is_console(stdin); }
int stderr_is_terminal() { return is_console(stderr); }

void* open_terminal_input() { return std::fopen("CONIN$", "r"); }

int stdout_is_terminal() { return is_console(stdout); }

void use_binary_mode(void* stream) { _setmode(_fileno(static_cast<std::FILE*>(stream)), _O_BINARY); }
