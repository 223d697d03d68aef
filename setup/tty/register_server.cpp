// Registering the product's library on POSIX: the shared library of the
// same name in the installation directory, its entry point called once.
#include <dlfcn.h>

#include <string>

#include "platform_services.h"
#include "setup_texts.h"

namespace {
using RegisterEntry = long (*)();
}

int register_server(const char* directory, const char* library) {
    std::string path = directory;
    if (!path.empty() && path.back() != '/') path += '/';
    path += library;
    // A name with a slash is a file: the loader never searches for it.
    if (path.find('/') == std::string::npos) path = "./" + path;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return 0;
    if (void* entry = dlsym(handle, REGISTER_ENTRY))
        reinterpret_cast<RegisterEntry>(entry)();
    dlclose(handle);
    return 0;
}
