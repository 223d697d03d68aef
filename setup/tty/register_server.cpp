// Registering the product's library on POSIX: the shared library of the
// same name in the installation directory, its entry point called once.
#include <dlfcn.h>

#include <string>

#include "platform_services.h"
#include "setup_texts.h"

namespace {
using RegisterEntry = long (*)();

// Loads directory/library and calls entry once; true when it was called.
bool call_entry(const char* directory, const char* library, const char* entry_name) {
    std::string path = directory;
    if (!path.empty() && path.back() != '/') path += '/';
    path += library;
    // A name with a slash is a file: the loader never searches for it.
    if (path.find('/') == std::string::npos) path = "./" + path;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    void* entry = dlsym(handle, entry_name);
    if (entry) reinterpret_cast<RegisterEntry>(entry)();
    dlclose(handle);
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

// Installed programs are not listed anywhere on POSIX: the installer itself
// is run again with --uninstall.
std::string add_uninstall_entry(const std::string&, const std::string&, const std::string&, InstallRecord&) {
    return "";
}
void remove_uninstall_entry(const std::string&) {}
