// The setup program on Windows: COM for the shell link, then the command
// line, and the flow in the program's dialogs or unattended.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs.h"
#include "platform_services.h"
#include "setup_command.h"
#include "win_ui.h"

namespace {

// The COM library for this thread, from the first dialog to the last.
class ComLibrary {
public:
    ComLibrary() : initialised_(SUCCEEDED(CoInitialize(nullptr))) {}
    ~ComLibrary() {
        if (initialised_) CoUninitialize();
    }
    ComLibrary(const ComLibrary&) = delete;
    ComLibrary& operator=(const ComLibrary&) = delete;

private:
    bool initialised_;
};

// A program without a console still writes to the one it was started from
// (or to what its output was redirected to).
void attach_parent_console() {
    if (GetStdHandle(STD_OUTPUT_HANDLE) != nullptr && GetStdHandle(STD_OUTPUT_HANDLE) != INVALID_HANDLE_VALUE)
        return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    ComLibrary com;
    app_instance = instance;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    std::vector<std::string> args;
    for (int i = 1; i < __argc; ++i) args.emplace_back(__argv[i]);
    if (!args.empty()) attach_parent_console();
    const auto interactive = []() -> std::unique_ptr<SetupUi> { return std::make_unique<WinUi>(); };
    const int status =
        setup_command(args, own_executable_path(nullptr), interactive, platform_services(), stdout, stderr);
    std::fflush(stdout);
    return status;
}
