#include "setup_flow.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "archive/archive_ops.h"
#include "archive/archive_start.h"
#include "archive/engine_init.h"
#include "archive/tar_member.h"
#include "core/engine.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/process_exit.h"
#include "core/thread_count.h"
#include "core/tmsg.h"
#include "install_record.h"
#include "message_box.h"
#include "osdep/disk_space.h"
#include "osdep/file_attrs.h"
#include "osdep/paths.h"
#include "osdep/temp_registry.h"
#include "pass/extract_member.h"
#include "pass/extract_observer.h"
#include "pass/pass_driver.h"
#include "payload.h"
#include "product_info.h"
#include "progress_console.h"
#include "setup_host.h"
#include "setup_integration.h"
#include "setup_texts.h"
#include "setup_ui.h"
#include "show_box.h"

namespace fs = std::filesystem;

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

std::string generic(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// What one extraction pass keeps beside the engine: the bytes done for the
// progress bar, and, told by the engine as it goes, what it created for the
// install record.
struct InstallPass : ExtractObserver {
    SetupUi* ui = nullptr;
    std::string destination;
    uint64_t total = 0;
    uint64_t done = 0;
    InstallRecord record;
    // How the engine's targets begin: the destination as it joins it to a
    // member's name, separator included.
    std::string prefix;

    void directory_made(const char* path) override {
        std::string rel;
        if (relative(path, rel)) record.add_directory(rel);
    }

    void file_placed(const char* path, bool was_new, const FileStatus* status) override {
        std::string rel;
        // A file that was there before is ours only when an earlier
        // installation recorded it.
        if (!relative(path, rel) || rel.empty() || (!was_new && !record.has_file(rel))) return;
        FileStatus st;
        // A link the payload made is not followed: it is not a file of ours.
        if (status)
            st = *status;
        else if (link_status(path, &st) != 0)
            return;
        if (st.is_regular) record.add_file({std::move(rel), st.size, st.mtime});
    }

    // path relative to the destination, "/" separated ("" for the
    // destination itself); false when it lies outside.
    bool relative(const char* path, std::string& rel) const {
        const std::string_view p(path);
        std::string_view rest = p;
        if (!prefix.empty()) {
            // The destination itself, named without its separator.
            if (p == std::string_view(prefix).substr(0, prefix.size() - 1)) {
                rel.clear();
                return true;
            }
            if (p.size() < prefix.size() || p.compare(0, prefix.size(), prefix) != 0) return false;
            rest = p.substr(prefix.size());
        } else if (p.empty() || is_path_separator(p[0]) || (HAS_DRIVES && p.size() > 1 && p[1] == ':')) {
            // Installing into the current directory: the targets are named
            // from it, and a name from elsewhere is not inside.
            return false;
        }
        rel = generic(std::string(rest));
        while (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
        while (!rel.empty() && rel.back() == '/') rel.pop_back();
        return true;
    }
};

// The start the engine gives every target under destination: the directory
// joined to a name and rid of "." steps, as extract_member does it; empty
// for the current directory, whose targets are named from it.
std::string target_prefix(const std::string& destination) {
    char path[PATH_BUF];
    std::snprintf(path, sizeof path, "%s", destination.empty() ? "." : destination.c_str());
    // Too long to hold a name: the engine extracts nothing there either.
    if (join_path(path, "x", sizeof path) != 0) return destination + PATH_SEP;
    remove_dot_segments(path);
    std::string prefix = path;
    prefix.pop_back();
    return prefix;
}

// The per-member routine of the installation: the description member is
// passed over, every other one goes to extract_member.
int install_member(void* op, TARFILE* archive, TARMEMBER* member, pass_ctx* ctx) {
    auto* pass = static_cast<InstallPass*>(op);
    if (is_product_member(member->name)) {
        tar_skip_member(archive, member);
        return engine_state->error != 0 ? 1 : 0;
    }
    const int32_t kind = member->nm1 & NM1_KIND_MASK;
    const uint64_t bytes =
        kind == NM1_WHOLE || kind == NM1_FINAL_PART ? static_cast<uint64_t>(member->size_of_file) : 0;
    const int result = extract_member(nullptr, archive, member, ctx);
    pass->done += bytes;
    pass->ui->progress(pass->done, pass->total);
    return result;
}

// The installation's entry: tar_extract's set-up, with install_member
// as the routine.
void extract_payload(const std::string& archive, InstallPass& pass) {
    sig_primary = msg_item(tmsg_table(), MSG_SIG_PRIMARY);
    std::snprintf(tar_path, sizeof tar_path, "%s", archive.c_str());
    const char* names[] = {pass.destination.c_str(), nullptr};
    engine_state->go_on = 1;
    tar_volumes(tar_path, names, install_member, PASS_EXTRACT_READ, &pass);
}

// The free space where directory will be: asked of the nearest directory
// that exists, so that a target still to be made is measured on its own
// file system.
uint64_t free_space_for(const std::string& directory) {
    std::error_code ec;
    fs::path p = fs::absolute(directory, ec);
    if (ec) p = directory;
    while (!p.empty() && !fs::is_directory(p, ec) && p.has_parent_path() && p.parent_path() != p)
        p = p.parent_path();
    return disk_free_bytes((p / "x").string().c_str(), nullptr);
}

std::string with_commas(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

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
    // Nor is one whose own archive is damaged or cut short: only a bare
    // setup program, with nothing after its image, takes the file beside
    // it. Anything else is opened as it is and reported as damaged.
    std::error_code size_ec;
    const auto size = fs::file_size(executable_path, size_ec);
    const int64_t image_end = program_image_end(executable_path.c_str());
    if (!size_ec && image_end >= 0 && static_cast<uint64_t>(image_end) != size) return executable_path;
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

std::string format_with_directory(const std::string& format, const std::string& directory) {
    std::string text = format;
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, directory);
    return text;
}

std::string format_with_directory(const char* format, const std::string& directory) {
    return format_with_directory(std::string(format), directory);
}

void apply_overwrite_rule(OverwriteRule rule) {
    const int32_t yes_all = POLICY_YES | POLICY_ALL, no_all = POLICY_ALL;
    switch (rule) {
        case OverwriteRule::Ask: return;
        case OverwriteRule::Always:
            equivalent_policy = no_all;  // an equal file is written again
            truncate_policy = yes_all;
            newer_policy = no_all;  // a newer file is replaced too
            overwrite_policy = yes_all;
            return;
        case OverwriteRule::Never:
            equivalent_policy = yes_all;
            truncate_policy = yes_all;
            newer_policy = yes_all;
            overwrite_policy = no_all;
            return;
        case OverwriteRule::Newer:
            equivalent_policy = yes_all;  // the same file: kept
            truncate_policy = yes_all;
            newer_policy = yes_all;  // a newer file on disk: kept
            overwrite_policy = yes_all;
            return;
    }
}

std::string space_question(const std::string& directory, uint64_t needed, uint64_t free_bytes) {
    if (free_bytes >= needed) return "";
    return "There is not enough free space to install in " + directory + ": " + with_commas(needed) +
           " bytes are needed, " + with_commas(free_bytes) + " bytes are free. Continue ?";
}

bool run_setup(SetupUi& ui, const std::string& executable_path, const std::string& directory,
               int* exit_status) {
    return run_setup(ui, executable_path, directory, RunSettings{}, exit_status);
}

bool run_setup(SetupUi& ui, const std::string& executable_path, const std::string& directory,
               const RunSettings& settings, int* exit_status, InstallRecord* record) {
    ProgressConsole console(ui);
    ConsoleInstalled installed(&console);
    const std::string archive = setup_archive_path(executable_path);
    if (exit_status) *exit_status = 0;
    InstallPass pass;
    pass.ui = &ui;
    pass.destination = directory;
    pass.total = settings.total_bytes;
    pass.prefix = target_prefix(directory);
    // What was made before the engine gave up is still recorded, so that an
    // uninstall can take it away again.
    // Only a record read first is written back: one written before would
    // drop what an earlier installation noted.
    bool record_loaded = false;
    // False when the record was to be kept and could not be: the run is
    // then not complete, as nothing could uninstall it.
    const auto keep_record = [&]() {
        std::error_code ec;
        const bool saved = !record_loaded || !fs::is_directory(directory, ec) ||
                           save_record_or_report(directory, pass.record);
        if (record) *record = std::move(pass.record);
        return saved;
    };
    try {
        engine_init();
        apply_overwrite_rule(settings.overwrite);
        // The engine keeps its reference until the process ends.
        SetupHost* host = new SetupHost(&ui);
        set_host(host);
        // A damaged member is passed over without a question: the run then
        // ends as not complete, since the damage is reported.
        recovery_policy = POLICY_ALL | POLICY_YES;
        con_printf(FIRST_LINE, archive.c_str(), directory.c_str());
        if (settings.record) {
            load_record(directory, pass.record);
            std::error_code ec;
            if (!fs::exists(directory, ec)) pass.record.add_directory("");
            record_loaded = true;
        }
        // The pass goes on past a member it had to skip (a target that cannot
        // be written, data that does not decode): the engine counts those.
        const int32_t failures_before = extract_failures();
        // Members are decoded on the machine's cores while earlier ones are
        // written; each is still settled, logged and recorded in order.
        decode_threads = settings.threads > 0 ? settings.threads : default_thread_count();
        ExtractionObserved observed(settings.record ? &pass : nullptr);
        // An interrupt ends the extraction after the file in hand, so that
        // what was placed is still recorded (and an uninstall can take it
        // away); the program then ends by the signal.
        note_first_interrupt();
        extract_payload(archive, pass);
        finish_extract_pass();
        const int32_t error = engine_state->error;
        const bool saved = keep_record();
        return saved && (error == ERR_NONE || error == ERR_EOF) && extract_failures() == failures_before &&
               host->errors_reported() == 0 && !host->cancelled() && interrupt_noted() == 0;
    } catch (const ExitRequest& request) {
        keep_record();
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
    return setup_main(ui, services, executable_path, SetupOptions{});
}

int setup_main(SetupUi& ui, SetupServices& services, const std::string& executable_path,
               const SetupOptions& options) {
    // The payload is looked at first: its product names the dialogs, and its
    // size is what the target's file system must hold.
    const std::string archive = setup_archive_path(executable_path);
    const Payload payload = read_payload(archive);
    if (payload.has_product) use_product(payload.product);
    const ProductTexts& texts = product_texts();

    const bool unpack_only = options.action == SetupAction::Extract;
    std::string directory = options.target;
    if (options.action != SetupAction::Install && !unpack_only) {
        directory = texts.default_dir;
        if (!ui.welcome(directory)) return SETUP_COMPLETE;
    }
    const std::string question = space_question(directory, payload.total_bytes, free_space_for(directory));
    if (!question.empty() && show_box(&ui, question.c_str(), texts.caption.c_str(),
                                      BOX_OKCANCEL | BOX_ICON_WARNING) != BUTTON_OK) {
        ui.done(texts.failed_headline.c_str(), format_with_directory(texts.failed_detail, directory));
        return SETUP_NOT_COMPLETE;
    }
    ui.open_progress();
    RunSettings settings;
    settings.overwrite = options.overwrite;
    settings.record = !unpack_only;
    settings.total_bytes = payload.total_bytes;
    settings.threads = options.threads;
    InstallRecord record;
    bool completed = run_setup(ui, executable_path, directory, settings, nullptr, &record);
    // A product that is not all there gets neither a shortcut nor a
    // registration.
    if (completed && !unpack_only)
        completed = install_integration(ui, services, directory, executable_path, record);
    ui.close_progress();
    ui.done(completed ? texts.done_headline.c_str() : texts.failed_headline.c_str(),
            format_with_directory(completed ? texts.done_detail : texts.failed_detail, directory));
    return completed ? SETUP_COMPLETE : SETUP_NOT_COMPLETE;
}
