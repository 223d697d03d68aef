#include "setup_command.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "core/process_exit.h"
#include "osdep/disk_space.h"
#include "payload.h"
#include "product_info.h"
#include "setup_flow.h"
#include "setup_integration.h"
#include "setup_options.h"
#include "unattended_ui.h"

namespace fs = std::filesystem;

namespace {

// Closes a log file opened for --log.
struct LogFile {
    FILE* file = nullptr;
    ~LogFile() {
        if (file) std::fclose(file);
    }
};

// A new, empty directory of our own under the temporary directory.
bool make_scratch_directory(fs::path& made) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) return false;
    std::random_device rd;
    for (int i = 0; i < 100; ++i) {
        const fs::path p = base / ("setup-check-" + std::to_string(rd()));
        // create_directory is false for a name that exists: never shared.
        if (fs::create_directory(p, ec)) {
            fs::permissions(p, fs::perms::owner_all, ec);
            made = p;
            return true;
        }
    }
    return false;
}

int check_payload(const std::string& executable_path, FILE* out) {
    const Payload payload = read_payload(setup_archive_path(executable_path));
    if (payload.has_product) use_product(payload.product);
    fs::path scratch;
    if (!make_scratch_directory(scratch)) {
        std::fprintf(out, "setup: no temporary directory for the check\n");
        return SETUP_NOT_COMPLETE;
    }
    // The files pass through the temporary directory one after another and
    // stay until the end: a check must not fill its file system.
    const uint64_t free_bytes = disk_free_bytes((scratch / "x").string().c_str(), nullptr);
    if (free_bytes < payload.total_bytes) {
        std::error_code ec;
        fs::remove_all(scratch, ec);
        std::fprintf(out, "setup: the check needs %llu bytes in %s, %llu are free\n",
                     static_cast<unsigned long long>(payload.total_bytes),
                     scratch.parent_path().string().c_str(),
                     static_cast<unsigned long long>(free_bytes));
        return SETUP_NOT_COMPLETE;
    }
    // Every member is decoded (and its check values compared) as an
    // installation would; the files go to a directory removed afterwards.
    bool intact;
    {
        UnattendedUi ui(out);
        ui.open_progress();
        intact = run_setup(ui, executable_path, scratch.string()) && payload.readable;
        ui.close_progress();
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    std::fprintf(out, "%s\n", intact ? "The payload is intact." : "The payload is damaged.");
    return intact ? SETUP_COMPLETE : SETUP_NOT_COMPLETE;
}

}  // namespace

int setup_command(const std::vector<std::string>& args, const std::string& executable_path,
                  const InteractiveUi& interactive, SetupServices& services, FILE* out, FILE* err) {
    const ParsedOptions parsed = parse_setup_options(args);
    if (!parsed.error.empty()) {
        std::fprintf(err, "setup: %s\nTry 'setup --help' for more information.\n",
                     parsed.error.c_str());
        return SETUP_USAGE;
    }
    const SetupOptions& options = parsed.options;
    LogFile log;
    if (!options.log_path.empty()) {
        log.file = std::fopen(options.log_path.c_str(), "w");
        if (!log.file) {
            std::fprintf(err, "setup: cannot write the log %s\n", options.log_path.c_str());
            return SETUP_USAGE;
        }
        out = log.file;
    }
    // The flow turns the engine giving up during the extraction into a run
    // that did not complete; anywhere else (reading the payload's headers)
    // it is the same, and never a success, whatever status was asked for.
    try {
        switch (options.action) {
        case SetupAction::Help:
            std::fputs(setup_usage("setup").c_str(), out);
            return SETUP_COMPLETE;
        case SetupAction::Version:
            std::fputs(setup_version().c_str(), out);
            return SETUP_COMPLETE;
        case SetupAction::List: {
            const Payload payload = read_payload(setup_archive_path(executable_path));
            if (payload.has_product) std::fprintf(out, "Product: %s\n", payload.product.name.c_str());
            std::fputs(payload_listing(payload).c_str(), out);
            if (!payload.readable) std::fprintf(err, "setup: the payload cannot be read whole\n");
            return payload.readable ? SETUP_COMPLETE : SETUP_NOT_COMPLETE;
        }
        case SetupAction::Check:
            return check_payload(executable_path, out);
        case SetupAction::Uninstall: {
            std::unique_ptr<SetupUi> ui = options.unattended ? std::make_unique<UnattendedUi>(out)
                                                             : interactive();
            const Payload payload = read_payload(setup_archive_path(executable_path));
            if (payload.has_product) use_product(payload.product);
            return uninstall(*ui, services, options.target, options.unattended, out, executable_path);
        }
        default: {
            std::unique_ptr<SetupUi> ui = options.unattended ? std::make_unique<UnattendedUi>(out)
                                                             : interactive();
            return setup_main(*ui, services, executable_path, options);
        }
        }
    } catch (const ExitRequest& request) {
        if (!request.reason().empty()) std::fprintf(err, "setup: %s\n", request.reason().c_str());
        return SETUP_NOT_COMPLETE;
    }
}
