// What the setup flow needs of the system beside its dialogs: the shortcut to
// the product and the registration of its library. The flow is handed them,
// so that it knows no platform (platform_services.h holds each platform's).
#pragma once

class SetupUi;

class SetupServices {
public:
    virtual ~SetupServices() = default;
    // A shortcut named link_name (in group, when given) to target inside
    // directory, described as description. 0 on success; the flow ignores it.
    virtual int make_shortcut(SetupUi* owner, const char* group, const char* link_name,
                              const char* directory, const char* target, const char* description) = 0;
    // Loads library from directory and calls its registration entry point
    // once; a library that does not load or lacks the entry is skipped. 0.
    virtual int register_server(const char* directory, const char* library) = 0;
};
