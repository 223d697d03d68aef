// The setup program on Windows: COM for the shell link, then the flow in
// the program's dialogs.
#include <windows.h>
#include <objbase.h>

#include "core/process_exit.h"
#include "dialogs.h"
#include "setup_flow.h"
#include "platform_services.h"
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

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    ComLibrary com;
    app_instance = instance;
    WinUi ui;
    // The flow takes the engine's requests to end the run itself; one that
    // comes from anywhere else still ends with its status, not an abort.
    try {
        return setup_main(ui, platform_services(), own_executable_path(nullptr));
    } catch (const ExitRequest& request) {
        return request.status();
    }
}
