// Registering the product's COM server: the library in the installation
// directory is loaded, its registration entry called once, and unloaded.
#include <windows.h>

#include <string>

#include "platform_services.h"
#include "setup_texts.h"
#include "win_paths.h"

namespace {
using RegisterEntry = HRESULT(WINAPI*)();
}

int register_server(const char* directory, const char* library) {
    // An absolute path: the loader never searches its list of folders for
    // the library, and finds what the library needs beside it first.
    const std::string path = full_windows_path(join_windows_path(directory, library));
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return 0;
    if (FARPROC entry = GetProcAddress(module, REGISTER_ENTRY)) {
        // Through the generic function type, which any entry may be cast to.
        auto call = reinterpret_cast<RegisterEntry>(reinterpret_cast<void (*)()>(entry));
        call();
    }
    FreeLibrary(module);
    return 0;
}
