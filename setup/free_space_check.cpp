/*
 * Compares the room the archive's files need with what the target disk has free, and asks the user
 * only when it is too little. The disk is looked up first, because its cluster size decides how
 * the files are rounded up. The count is a quiet read pass over the archive that puts the console
 * and the error state back afterwards. An archive that cannot be counted does not stop the
 * installation here.
 */
#include "free_space_check.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "archive/archive_ops.h"
#include "archive/tar_member.h"
#include "core/console.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "message_box.h"
#include "osdep/disk_space.h"
#include "pass/pass_driver.h"
#include "pass/tar_operation.h"
#include "setup_texts.h"
#include "show_box.h"

namespace {

// Counts what each member's file takes and passes over its data.
class PayloadCount : public TAROPERATION {
public:
    // A cluster of zero would divide by zero below; one means no rounding.
    explicit PayloadCount(uint32_t cluster) : cluster_(cluster ? cluster : 1) {}
    int op_member(TARFILE* archive, TARMEMBER* m, pass_ctx*) override {
        const int32_t kind = m->nm1 & NM1_KIND_MASK;
        const bool first_part = kind == NM1_WHOLE || kind == NM1_CONTINUED;
        // A split file is counted at its first part only, with its full size, so later parts add
        // nothing.
        if (first_part && m->start_from == 0 && m->size_of_file > 0) {
            const uint64_t size = static_cast<uint64_t>(m->size_of_file);
            // Rounds up to whole clusters: with 4096, a file of 4097 bytes takes 8192 and one of
            // 4096 stays 4096.
            total_ += (size + cluster_ - 1) / cluster_ * cluster_;
        }
        tar_skip_member(archive, m);
        return 0;
    }
    uint64_t total() const { return total_; }

private:
    uint64_t cluster_;
    uint64_t total_ = 0;
};

// The count is the installer's own business: nothing of it is shown.
class SilentConsole : public ConsoleBackend {
public:
    int write(const char*) override { return 0; }
    char* read_line(char* answer) override {
        answer[0] = '\0';
        return answer;
    }
};

// The nearest directory on the way to path that exists: the disk the
// installation directory will be made on.
std::string existing_ancestor(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec) return ".";
    // With only /home/u present, /home/u/new/app goes up to /home/u/new and then to /home/u. A
    // root is its own parent, which ends the loop.
    while (!p.empty() && !std::filesystem::is_directory(p, ec)) {
        const std::filesystem::path parent = p.parent_path();
        if (parent == p) break;
        p = parent;
    }
    return p.empty() ? std::string(".") : p.string();
}

std::string grouped(uint64_t n) {
    std::string digits = std::to_string(n);
    // Commas go in from the right, so the positions still to come do not shift: 1234567 becomes
    // 1234,567 and then 1,234,567.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

}  // namespace

int64_t archive_payload(const std::string& archive, uint32_t cluster) {
    SilentConsole silent;
    // The silent console lives on this stack frame, so the previous one must be back in place
    // before the return.
    ConsoleBackend* previous = set_console_backend(&silent);
    const int32_t saved_error = engine_state->error;
    const int32_t saved_errors = errors_reported;
    PayloadCount count(cluster);
    const char* names[] = {nullptr};
    // One file, no volumes: nothing to ask for, and no retry to offer.
    tar_start_pass(archive.c_str(), names, PASS_READ | PASS_QUIET, static_cast<TAROPERATION*>(&count), false);
    // Reaching the end of the archive counts as success. This must be read before the saved error
    // is put back.
    const bool read = engine_state->error == ERR_NONE || engine_state->error == ERR_EOF;
    engine_state->error = saved_error;
    errors_reported = saved_errors;
    set_console_backend(previous);
    return read ? static_cast<int64_t>(count.total()) : -1;
}

bool payload_fits(SetupUi& ui, const std::string& archive, const std::string& directory) {
    const std::string disk = existing_ancestor(directory);
    uint32_t cluster = DEFAULT_CLUSTER;
    // disk_free_bytes asks for the directory that holds the name it gets.
    const uint64_t free_bytes = disk_free_bytes((disk + "/x").c_str(), &cluster);
    const int64_t payload = archive_payload(archive, cluster);
    // The negative case is tested first, since -1 cast to unsigned would look like an enormous
    // payload.
    if (payload < 0 || static_cast<uint64_t>(payload) <= free_bytes) return true;
    char text[512];
    std::snprintf(text, sizeof text,
                  "The files to install take %s bytes, but only %s bytes are free on the disk of %s.\n"
                  "Continue ?",
                  grouped(static_cast<uint64_t>(payload)).c_str(), grouped(free_bytes).c_str(), directory.c_str());
    return show_box(&ui, text, SETUP_CAPTION, BOX_OKCANCEL | BOX_ICON_WARNING) == BUTTON_OK;
}
