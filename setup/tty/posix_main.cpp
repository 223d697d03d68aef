// The setup program on POSIX: in windows when a display can be opened,
// otherwise in the terminal.
#include <cstdio>
#include <memory>

#include "core/process_exit.h"
#include "window_ui.h"
#include "setup_flow.h"
#include "platform_services.h"
#include "terminal_ui.h"

int main(int, char** argv) {
    std::unique_ptr<SetupUi> ui = open_window_ui();
    if (!ui) ui = std::make_unique<TerminalUi>(stdin, stdout);
    // The flow takes the engine's requests to end the run itself; one that
    // comes from anywhere else still ends with its status, not an abort.
    try {
        return setup_main(*ui, platform_services(), own_executable_path(argv[0]));
    } catch (const ExitRequest& request) {
        return request.status();
    }
}
