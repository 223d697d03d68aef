#include "archive/engine_init.h"
#include "setup_flow.h"

#include <cstring>
#include <system_error>
#include <filesystem>

#include "core/engine.h"
#include "core/engine_state.h"
#include "archive/archive_ops.h"
#include "osdep/paths.h"
#include "pass/extract_member.h"
#include "pass/pass_driver.h"
#include "free_space_check.h"
#include "progress_console.h"
#include "setup_host.h"
#include "setup_services.h"
#include "setup_texts.h"
#include "setup_ui.h"

namespace {

// Makes the progress console the engine's console for one scope.
class ConsoleInstalled {
public:
    explicit ConsoleInstalled(ConsoleBackend* console) : previous_(set_console_backend(console)) {}
    ~ConsoleInstalled() { set_console_backend(previous_); }
    ConsoleInstalled(const ConsoleInstalled&) = delete;
    ConsoleInstalled& operator=(const ConsoleInstalled&) = delete;

private:
    ConsoleBackend* previous_;
};

}  // namespace

bool program_carries_archive(const std::string& executable_path) {
    // The formats recognise their signatures only once the engine is set up.
    if (!sig_primary) engine_init();
    const int32_t saved_error = engine_state->error;
    TARFILE* archive = taropen(executable_path.c_str(), OPEN_READ, engine_state->new_kind);
    engine_state->error = saved_error;
    if (!archive) return false;
    tar_close(archive);
    return true;
}

std::string setup_archive_path(const std::string& executable_path) {
    // An installer that carries its product installs that, whatever lies
    // beside it: a file dropped into the folder it is started from must not
    // replace the product (and with it the library that is loaded and run).
    if (program_carries_archive(executable_path)) return executable_path;
    std::string dir(executable_path.size() + 1, '\0');
    dirsplit(executable_path.c_str(), &dir[0], nullptr);
    dir.resize(std::strlen(dir.c_str()));
    std::string beside = dir;
    beside.resize(PATH_BUF, '\0');
    // A path that cannot hold the name cannot name the file either.
    if (join_path(&beside[0], ARCHIVE_BESIDE, PATH_BUF) != 0) return executable_path;
    beside.resize(std::strlen(beside.c_str()));
    std::error_code ec;
    if (std::filesystem::is_regular_file(beside, ec)) return beside;
    return executable_path;
}

std::string format_with_directory(const char* format, const std::string& directory) {
    std::string text = format;
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, directory);
    return text;
}

bool run_setup(SetupUi& ui, const std::string& executable_path, const std::string& directory,
               int* exit_status) {
    ProgressConsole console(ui);
    ConsoleInstalled installed(&console);
    const std::string archive = setup_archive_path(executable_path);
    if (exit_status) *exit_status = 0;
    try {
        engine_init();
        // Asked before the first file is written: a disk that fills up
        // halfway leaves a product that is neither the old nor the new.
        // The count runs before the host is there, so that it shows nothing.
        if (!payload_fits(ui, archive, directory)) {
            if (exit_status) *exit_status = 1;
            return false;
        }
        // The engine keeps its reference until the process ends.
        SetupHost* host = new SetupHost(&ui);
        set_host(host);
        // A damaged member is passed over without a question: the run then
        // ends as not complete, since the damage is reported.
        recovery_policy = POLICY_ALL | POLICY_YES;
        con_printf(FIRST_LINE, archive.c_str(), directory.c_str());
        // The pass goes on past a member it had to skip (a target that cannot
        // be written, data that does not decode): the engine counts those.
        const int32_t failures_before = extract_failures();
        tar_extract(archive.c_str(), directory.c_str());
        finish_extract_pass();
        const int32_t error = engine_state->error;
        return (error == ERR_NONE || error == ERR_EOF) && extract_failures() == failures_before &&
               host->errors_reported() == 0 && !host->cancelled();
    } catch (const ExitRequest& request) {
        // The engine gave up on the run (a full disk, no memory, a question
        // that cannot be gone past): the user still learns why, and the
        // installation is not complete, whatever status the engine chose.
        if (!request.reason().empty()) {
            const std::string line = "qxeng: " + request.reason() + "\n";
            eng_message(ERROR_CAPTION, line.c_str());
        }
        if (exit_status) *exit_status = request.status() != 0 ? request.status() : 1;
        return false;
    }
}

int setup_main(SetupUi& ui, SetupServices& services, const std::string& executable_path) {
    std::string directory;
    if (!ui.welcome(directory)) return 0;
    ui.open_progress();
    int engine_status = 0;
    const bool completed = run_setup(ui, executable_path, directory, &engine_status);
    // A product that is not all there gets neither a shortcut nor a
    // registration.
    if (completed) {
        services.make_shortcut(&ui, nullptr, LINK_NAME, directory.c_str(), TARGET_NAME, LINK_DESCRIPTION);
        services.register_server(directory.c_str(), LIBRARY_NAME);
    }
    ui.close_progress();
    ui.done(completed ? DONE_HEADLINE : FAILED_HEADLINE,
            format_with_directory(completed ? DONE_DETAIL : FAILED_DETAIL, directory));
    if (completed) return 0;
    return engine_status != 0 ? engine_status : 1;
}
