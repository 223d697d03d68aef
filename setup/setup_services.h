// What the setup flow needs of the system beside its dialogs: the shortcut to
// the product, the registration of its library, the uninstall entry. The flow
// is handed them, so that it knows no platform (platform_services.h holds
// each platform's).
#pragma once

#include <string>

class InstallRecord;
class SetupUi;

class SetupServices {
public:
    virtual ~SetupServices() = default;
    // A shortcut named link_name (in group, when given) to target inside
    // directory, described as description, with icon (a path inside
    // directory) when given. 0 on success; the flow ignores it.
    virtual int make_shortcut(SetupUi* owner, const char* group, const char* link_name, const char* directory,
                              const char* target, const char* description, const char* icon = nullptr) = 0;
    // The file make_shortcut writes for link_name (in group, when given).
    virtual std::string shortcut_file(const char* group, const char* link_name) = 0;
    // Whether the shortcut file is the one an installation into directory
    // made, and so may go with it: not the user's own file of that name, nor
    // a later installation's that has taken its place.
    virtual bool owns_shortcut(const std::string& file, const std::string& directory) {
        (void)file;
        (void)directory;
        return true;
    }
    // Loads library from directory and calls its registration entry point
    // once; a library that does not load or lacks the entry is skipped. 0.
    virtual int register_server(const char* directory, const char* library) = 0;
    // The same with the entry that undoes it; 0 when it was called.
    virtual int unregister_server(const char* directory, const char* library) = 0;
    // Where the system lists installed programs (Windows: the user's
    // Uninstall key, whose entry runs "setup --uninstall DIR"). The entry's
    // name, or empty when the platform keeps no such list. An uninstaller
    // it leaves in directory goes into record.
    virtual std::string add_uninstall_entry(const std::string& directory, const std::string& product,
                                            const std::string& executable_path, InstallRecord& record) = 0;
    virtual void remove_uninstall_entry(const std::string& key) = 0;
    // Has path (a file in use, or a directory still holding it) removed when
    // the system next starts. False where the system offers no such thing or
    // refused (Windows asks for an administrator).
    virtual bool remove_at_restart(const std::string& path) {
        (void)path;
        return false;
    }
};
