// The services of the platform being built: the program's own path, the
// shortcut to the product, the registration of its library and the uninstall
// entry. Each platform folder supplies the functions; the program's main
// hands them to the flow as platform_services().
#pragma once

#include <string>

#include "setup_services.h"

// The running program's own file (argv0 when the system cannot tell).
std::string own_executable_path(const char* argv0);

int make_shortcut(SetupUi* owner, const char* group, const char* link_name, const char* directory,
                  const char* target, const char* description, const char* icon = nullptr);
std::string shortcut_file(const char* group, const char* link_name);
bool owns_shortcut(const std::string& file, const std::string& directory);
int register_server(const char* directory, const char* library);
int unregister_server(const char* directory, const char* library);
std::string add_uninstall_entry(const std::string& directory, const std::string& product,
                                const std::string& executable_path, InstallRecord& record);
void remove_uninstall_entry(const std::string& key);
bool remove_at_restart(const std::string& path);

class PlatformServices : public SetupServices {
public:
    int make_shortcut(SetupUi* owner, const char* group, const char* link_name, const char* directory,
                      const char* target, const char* description, const char* icon) override {
        return ::make_shortcut(owner, group, link_name, directory, target, description, icon);
    }
    std::string shortcut_file(const char* group, const char* link_name) override {
        return ::shortcut_file(group, link_name);
    }
    bool owns_shortcut(const std::string& file, const std::string& directory) override {
        return ::owns_shortcut(file, directory);
    }
    int register_server(const char* directory, const char* library) override {
        return ::register_server(directory, library);
    }
    int unregister_server(const char* directory, const char* library) override {
        return ::unregister_server(directory, library);
    }
    std::string add_uninstall_entry(const std::string& directory, const std::string& product,
                                    const std::string& executable_path, InstallRecord& record) override {
        return ::add_uninstall_entry(directory, product, executable_path, record);
    }
    void remove_uninstall_entry(const std::string& key) override { ::remove_uninstall_entry(key); }
    bool remove_at_restart(const std::string& path) override { return ::remove_at_restart(path); }
};

inline SetupServices& platform_services() {
    static PlatformServices services;
    return services;
}
