// What the setup flow needs of the system beside its dialogs: the program's
// own path, the shortcut to the product and the registration of its library.
// Each platform supplies them.
#pragma once

#include <string>

class SetupUi;

// The running program's own file (argv0 when the system cannot tell).
std::string own_executable_path(const char* argv0);

// A shortcut named link_name (in group, when given) to target inside
// directory, described as description. 0 on success; the flow ignores it.
int make_shortcut(SetupUi* owner, const char* group, const char* link_name,
                  const char* directory, const char* target, const char* description,
                  const char* icon = nullptr);
// The file make_shortcut writes for link_name (in group, when given).
std::string shortcut_file(const char* group, const char* link_name);

// Loads library from directory and calls its registration entry point once;
// a library that does not load or lacks the entry is skipped. 0.
int register_server(const char* directory, const char* library);
// The same with the entry that undoes it, "DllUnregisterServer". 0 when it
// was called.
int unregister_server(const char* directory, const char* library);

// Where the system lists installed programs (Windows: the user's Uninstall
// key, whose entry runs "setup --uninstall DIR"). The key's name, or empty
// when the platform has no such list.
std::string add_uninstall_entry(const std::string& directory, const std::string& product,
                                const std::string& executable_path);
void remove_uninstall_entry(const std::string& key);
