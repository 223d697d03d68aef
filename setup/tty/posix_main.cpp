// The setup program on POSIX: in windows when a display can be opened,
// otherwise in the terminal.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "osdep/temp_registry.h"
#include "platform_services.h"
#include "setup_command.h"
#include "terminal_ui.h"
#include "window_ui.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto interactive = []() -> std::unique_ptr<SetupUi> {
        std::unique_ptr<SetupUi> ui = open_window_ui();
        if (!ui) ui = std::make_unique<TerminalUi>(stdin, stdout);
        return ui;
    };
    const int status =
        setup_command(args, own_executable_path(argv[0]), interactive, platform_services(), stdout, stderr);
    // An interrupt that the installation stopped for, once its record was
    // kept: the caller still learns that the program was interrupted.
    std::fflush(stdout);
    if (const int sig = interrupt_noted()) end_as_interrupted(sig);
    return status;
}
