/*
 * Turns the command line's arguments into a set of options plus an error text, which is empty when
 * the line is usable. One pass over the arguments stops at the first error; options that take a
 * value may consume the argument after them, so the helpers share the loop's index. Rules that
 * span several options are checked after the pass, which makes them independent of the order the
 * arguments came in. Nothing is printed or carried out here: the help and version texts are only
 * built and returned.
 */
#include "setup_options.h"

#include "core/thread_count.h"

namespace {

// Expects args[i] to have matched names_option, and error to be empty on entry since the result is
// read from it. "--log=a" yields "a" and leaves i alone; "--log" "a" yields the same and moves i
// onto the value, so the caller's loop does not parse it again. The next argument is taken as it
// stands, even when it begins with dashes.
bool take_value(const std::vector<std::string>& args, size_t& i, const std::string& name, std::string& value,
                std::string& error) {
    const std::string& arg = args[i];
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
    } else if (i + 1 < args.size()) {
        value = args[++i];
    } else {
        error = name + " needs a value";
        return false;
    }
    // Reached with "--log=" or with an empty argument after the name.
    if (value.empty()) error = name + " needs a value";
    return error.empty();
}

// The '=' test keeps longer words out: "--threads" and "--threads=4" match, "--threadsafe" does
// not.
bool names_option(const std::string& arg, const std::string& name) {
    return arg == name ||
           (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=');
}

// Dialogs and Install give way to any action; the others exclude each other. Repeating the same
// action passes, while "--list" then "--check" fails and leaves List set.
bool set_action(SetupOptions& o, SetupAction action, std::string& error) {
    const bool exclusive = o.action != SetupAction::Dialogs && o.action != SetupAction::Install;
    if (exclusive && o.action != action) {
        error = "only one of --list, --check, --extract, --uninstall, --help, --version";
        return false;
    }
    o.action = action;
    return true;
}

// The match is exact, case included; rule is left untouched when false is returned.
bool parse_overwrite(const std::string& value, OverwriteRule& rule) {
    if (value == "ask")
        rule = OverwriteRule::Ask;
    else if (value == "always")
        rule = OverwriteRule::Always;
    else if (value == "never")
        rule = OverwriteRule::Never;
    else if (value == "newer")
        rule = OverwriteRule::Newer;
    else
        return false;
    return true;
}

}  // namespace

ParsedOptions parse_setup_options(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    SetupOptions& o = parsed.options;
    std::string& error = parsed.error;
    // Kept apart from o.target, because --extract and --uninstall fill that field too and must not
    // count as an installation target.
    bool target_given = false;
    for (size_t i = 0; i < args.size() && error.empty(); ++i) {
        const std::string& arg = args[i];
        std::string value;
        if (arg == "/S" || arg == "/s" || arg == "--yes" || arg == "-y") {
            o.unattended = true;
        } else if (arg.compare(0, 3, "/D=") == 0 || arg.compare(0, 3, "/d=") == 0) {
            // The Windows convention: the directory is the rest of the line,
            // unquoted even when it holds spaces.
            value = arg.substr(3);
            while (i + 1 < args.size()) value += " " + args[++i];
            // By now the rest of the line has been used up: "/D=C:\My" "Dir" became "C:\My Dir".
            // An option placed after /D= therefore ends up in the directory name.
            if (value.empty()) error = "/D= needs a directory";
            o.target = value;
            target_given = true;
        } else if (names_option(arg, "--target")) {
            if (take_value(args, i, "--target", o.target, error)) target_given = true;
        } else if (names_option(arg, "--overwrite")) {
            // The && keeps a missing value's own message from being replaced by the one about the
            // rule.
            if (take_value(args, i, "--overwrite", value, error) && !parse_overwrite(value, o.overwrite))
                error = "--overwrite takes ask, always, never or newer, not '" + value + "'";
        } else if (names_option(arg, "--threads")) {
            if (take_value(args, i, "--threads", value, error) && !parse_threads(value.c_str(), &o.threads))
                error = "--threads takes a number from 1 to 64, not '" + value + "'";
        } else if (names_option(arg, "--log")) {
            take_value(args, i, "--log", o.log_path, error);
        } else if (arg == "--list") {
            set_action(o, SetupAction::List, error);
        } else if (arg == "--check") {
            set_action(o, SetupAction::Check, error);
        } else if (names_option(arg, "--extract")) {
            if (set_action(o, SetupAction::Extract, error)) take_value(args, i, "--extract", o.target, error);
        } else if (names_option(arg, "--uninstall")) {
            if (set_action(o, SetupAction::Uninstall, error))
                take_value(args, i, "--uninstall", o.target, error);
        } else if (arg == "--help" || arg == "-h" || arg == "/?") {
            set_action(o, SetupAction::Help, error);
        } else if (arg == "--version") {
            set_action(o, SetupAction::Version, error);
        } else {
            error = "unknown argument '" + arg + "'";
        }
    }
    // The checks below assign error too and would replace the first message.
    if (!error.empty()) return parsed;
    // Has to wait for the whole line: "--target d --list" must reach the check below with List
    // still set, and fail there. Alone, "--target d" becomes Install, which also satisfies --yes.
    // "--yes --list" passes, as only Dialogs needs a target.
    if (target_given && o.action == SetupAction::Dialogs) o.action = SetupAction::Install;
    if (target_given && o.action != SetupAction::Install)
        error = "--target and /D= go with an installation only";
    else if (o.unattended && o.action == SetupAction::Dialogs)
        error = "an unattended installation needs --target DIR (or /D=DIR)";
    return parsed;
}

// The option names, overwrite words and thread limits are written out by hand, so a change in the
// parser needs one here too.
std::string setup_usage(const std::string& program) {
    return "Usage: " + program +
           " [OPTION]...\n"
           "Installs the product this program carries. Without options it asks in its dialogs.\n"
           "\n"
           "  --target DIR, /D=DIR     install into DIR (the welcome dialog is not shown)\n"
           "  --yes, /S                no window and no question: install unattended\n"
           "  --overwrite=RULE         existing files: ask (the default), always, never, newer\n"
           "  --log FILE               write the log of what was done to FILE\n"
           "  --threads N              decode files on N threads (default: the cores, at most 8)\n"
           "  --list                   print the files of the payload\n"
           "  --check                  decode every file of the payload, install nothing\n"
           "  --extract DIR            only unpack into DIR: no shortcut, no registration\n"
           "  --uninstall DIR          remove what the installation into DIR created\n"
           "  --help, --version\n"
           "\n"
           "Exit status: 0 when everything was done, 1 when not, 2 for a usage error.\n";
}

std::string setup_version() { return "setup (VEXLOR setup program) 1.1\n"; }
