#include <windows.h>

#include "osdep/temp_registry.h"

namespace {

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: remove_registered_temps(); ExitProcess(130);
    }
    return FALSE;
}

}  // namespace

void install_interrupt_cleanup() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

// The installer runs without a console: no interrupt comes to note.
void note_first_interrupt() {}
int interrupt_noted() { return 0; }
void end_as_interrupted(int sig) {
    remove_registered_temps();
    ExitProcess(128 + sig);
}

// The console handler runs on a thread of its own and ends the process from
// there; there is nothing to hold on this side.
InterruptsHeld::InterruptsHeld() : saved_{} {}
InterruptsHeld::~InterruptsHeld() = default;
