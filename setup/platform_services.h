// The services of the platform being built: the program's own path, the
// shortcut to the product and the registration of its library. Each platform
// folder supplies the functions; the program's main hands them to the flow as
// platform_services().
#pragma once

#include <string>

#include "setup_services.h"

// The running program's own file (argv0 when the system cannot tell).
std::string own_executable_path(const char* argv0);

// A shortcut named link_name (in group, when given) to target inside
// directory, described as description. 0 on success; the flow ignores it.
int make_shortcut(SetupUi* owner, const char* group, const char* link_name,
                  const char* directory, const char* target, const char* description);

// Loads library from directory and calls its registration entry point once;
// a library that does not load or lacks the entry is skipped. 0.
int register_server(const char* directory, const char* library);

class PlatformServices : public SetupServices {
public:
    int make_shortcut(SetupUi* owner, const char* group, const char* link_name,
                      const char* directory, const char* target, const char* description) override {
        return ::make_shortcut(owner, group, link_name, directory, target, description);
    }
    int register_server(const char* directory, const char* library) override {
        return ::register_server(directory, library);
    }
};

inline SetupServices& platform_services() {
    static PlatformServices services;
    return services;
}
