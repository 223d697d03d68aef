// Registering the product's COM server: the library in the installation
// directory is loaded, its registration entry called once, and unloaded.
#include <windows.h>

#include <string>

#include "platform_services.h"
#include "setup_texts.h"
#include "win_paths.h"

namespace {
using RegisterEntry = HRESULT(WINAPI*)();

bool call_entry(const char* directory, const char* library, const char* entry_name) {
    // An absolute path: the loader never searches its list of folders for
    // the library, and finds what the library needs beside it first.
    const std::string path = full_windows_path(join_windows_path(directory, library));
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return false;
    FARPROC entry = GetProcAddress(module, entry_name);
    if (entry) {
        // Through the generic function type, which any entry may be cast to.
        auto call = reinterpret_cast<RegisterEntry>(reinterpret_cast<void (*)()>(entry));
        call();
    }
    FreeLibrary(module);
    return entry != nullptr;
}
}  // namespace

int register_server(const char* directory, const char* library) {
    call_entry(directory, library, REGISTER_ENTRY);
    return 0;
}

int unregister_server(const char* directory, const char* library) {
    return call_entry(directory, library, UNREGISTER_ENTRY) ? 0 : 1;
}
