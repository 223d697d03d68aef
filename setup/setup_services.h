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
                  const char* directory, const char* target, const char* description);

// Loads library from directory and calls its registration entry point once;
// a library that does not load or lacks the entry is skipped. 0.
int register_server(const char* directory, const char* library);
