// The setup program's command line. Without arguments the program runs its
// dialogs as always; the options make it usable from scripts: an unattended
// install, a listing or check of the payload, a bare unpack, an uninstall.
#pragma once

#include <string>
#include <vector>

enum class SetupAction {
    Dialogs,    // the welcome dialog and the rest of the flow
    Install,    // straight into the installation (target given)
    List,       // print the payload
    Check,      // decode every member, install nothing
    Extract,    // unpack only: no shortcut, no registration, no record
    Uninstall,  // remove what an installation recorded
    Help,
    Version,
};

// What to do with a file that exists already in the target.
enum class OverwriteRule {
    Ask,     // the engine's questions (their defaults when unattended)
    Always,  // replace it
    Never,   // keep it
    Newer,   // replace it only with a newer member
};

struct SetupOptions {
    SetupAction action = SetupAction::Dialogs;
    std::string target;       // --target, /D=, --extract DIR, --uninstall DIR
    bool unattended = false;  // --yes, /S: no window, no prompt
    OverwriteRule overwrite = OverwriteRule::Ask;
    std::string log_path;  // --log FILE; empty: standard output
    int threads = 0;       // --threads N: members decoded on N threads; 0: the cores, at most 8
};

struct ParsedOptions {
    SetupOptions options;
    std::string error;  // a usage error, empty when the line is good
};

// Both spellings on every platform: "--target DIR" and "--target=DIR",
// "/S", "/D=DIR" (the rest of the line, spaces and all, as installers on
// Windows take it).
ParsedOptions parse_setup_options(const std::vector<std::string>& args);

// The usage text for --help, naming the program as program.
std::string setup_usage(const std::string& program);
std::string setup_version();

// Exit statuses.
constexpr int SETUP_COMPLETE = 0;
constexpr int SETUP_NOT_COMPLETE = 1;
constexpr int SETUP_USAGE = 2;
