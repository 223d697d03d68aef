/*
 * Holds the engine's run-wide state as globals and puts it back to its starting values between
 * runs. engine_reset assigns the values one by one, lets go of the host and then calls the steps
 * that other code registered through add_reset_step. It has to run before the first run too,
 * because some globals start out different from their reset values: first_volume is 0 at load and
 * 1 after a reset, and the signatures are null until load_signatures has run.
 */
#include "core/engine_state.h"

#include <algorithm>
#include <cstdio>

#include "core/engine_host.h"
#include "core/errors.h"
#include "core/tmsg.h"
#include "osdep/dir_search.h"
#include "osdep/file_attrs.h"
#include "osdep/temp_registry.h"

namespace {
EngineState the_state{};
EngineHost* the_host = nullptr;

// A static inside a function is built on first use, so a step can be registered from another
// file's static initializer, whatever order the files are initialized in.
std::vector<void (*)()>& reset_steps() {
    static std::vector<void (*)()> steps;
    return steps;
}
}  // namespace

// The pointer never changes and engine_reset rewrites the object in place, so a copy of the
// pointer stays valid across resets.
EngineState* const engine_state = &the_state;

TARFILE* gtar_tp = nullptr;
const char* sig_primary = nullptr;
const char* sig_alternate = nullptr;
char tar_path[PATH_BUF];
int32_t first_volume;
int32_t overwrite_policy;
int32_t equivalent_policy;
int32_t truncate_policy;
int32_t newer_policy;
int32_t skip_error_policy;
int32_t archive_overwrite_policy;
int32_t readonly_delete_policy;
int32_t recovery_policy;
int32_t no_bell;
int32_t short_headers;
int32_t lower_names;
PathWalker* path_walker = nullptr;
char rename_to[PATH_BUF];
int32_t newer_than;
int32_t member_selector;
int32_t lz_search_kind;
std::vector<std::string> select_list;

int32_t current_volume = 1;
int32_t first_volume_flag = 1;
int32_t volumes_side_by_side = 0;
int64_t volume_limit = 0;
int f_stdio_ = 0;
MemberTempName lz_temp_path;
MemberTempName copy_temp_path;
InTransit in_transit;
int32_t failed_members = 0;
int32_t passed_over_members = 0;
std::vector<FileIdentity> links_made;
int32_t decode_threads = 1;
std::unordered_map<std::string, bool> known_directories;
NameHashes names_met;
std::vector<HeldVolume> held_volumes;
int32_t cannot_stat_all = 0;
int32_t add_failed_paths = 0;
int32_t added_members = 0;
bool names_noted = false;
bool keep_special_mode_bits = false;
int64_t run_umask = -1;
std::vector<PendingDirectory> pending_directories;
ExtractedMembers extracted_members;
std::map<std::pair<uint64_t, uint64_t>, std::string> stored_files;
bool dos_clamp_noted = false;
int32_t missing_paths = 0;
int32_t start_failures = 0;
int32_t command_failures = 0;
int32_t errors_reported = 0;
int32_t reason_code = 0;
int32_t reason_errno = 0;

static int standard_output_is_file() { return descriptor_is_regular(fileno(stdout)); }

// A new global that must not carry over into the next run needs its own line here, as nothing is
// reset in bulk. Call set_host after this, not before, since a host already set is released and
// forgotten.
int engine_reset() {
    EngineState& s = the_state;
    s.error = 0;
    s.max_depth = -1;
    s.go_on = 1;
    s.verbose = 0;
    s.level = 1;
    s.host_kind = 0;
    s.new_kind = VARIANT_RIRAZO;

    load_signatures();
    first_volume = 1;
    overwrite_policy = equivalent_policy = truncate_policy = newer_policy = 0;
    skip_error_policy = archive_overwrite_policy = readonly_delete_policy = 0;
    recovery_policy = 0;
    no_bell = 0;
    short_headers = 0;
    lower_names = 0;
    path_walker = nullptr;
    // Only the first byte is cleared, which makes the string empty; the rest of the buffer keeps
    // its old bytes.
    rename_to[0] = '\0';
    newer_than = 0;
    member_selector = 0;
    lz_search_kind = 0;
    search_keeps_links = false;  // the directory search's setting, below the core

    current_volume = 1;
    first_volume_flag = 1;
    volumes_side_by_side = 0;
    volume_limit = 0;
    f_stdio_ = 0;
    lz_temp_path = MemberTempName{};
    copy_temp_path = MemberTempName{};
    in_transit = InTransit{};
    failed_members = 0;
    passed_over_members = 0;
    links_made.clear();
    decode_threads = 1;
    known_directories.clear();
    names_met.clear();
    held_volumes.clear();
    cannot_stat_all = 0;
    add_failed_paths = 0;
    added_members = 0;
    names_noted = false;
    keep_special_mode_bits = false;
    run_umask = -1;
    pending_directories.clear();
    extracted_members.clear();
    stored_files.clear();
    dos_clamp_noted = false;
    missing_paths = 0;
    start_failures = 0;
    command_failures = 0;
    errors_reported = 0;
    reason_code = 0;
    reason_errno = 0;

    // Assigning a fresh vector also gives up the old storage, which clear() would keep.
    select_list = std::vector<std::string>();
    s.stdout_is_file = standard_output_is_file();
    if (the_host) {
        EngineHost* host = the_host;
        // The global is cleared before release, which may destroy the host, so code reached from
        // there finds no host through current_host.
        the_host = nullptr;
        host->release();
    }
    forget_temp_history();
    // The steps come last and so see the globals above already at their starting values. The list
    // itself is kept, so a step registered once runs at each later reset.
    for (void (*step)() : reset_steps()) step();
    return 0;
}

// Steps run in the order they were first added. Adding the same function again changes nothing, so
// a caller may register on each use without its step running twice.
void add_reset_step(void (*step)()) {
    auto& steps = reset_steps();
    if (std::find(steps.begin(), steps.end(), step) == steps.end()) steps.push_back(step);
}

void load_signatures() {
    uint8_t* table = tmsg_table();
    sig_alternate = msg_item(table, MSG_SIG_ALTERNATE);
    sig_primary = msg_item(table, MSG_SIG_PRIMARY);
}

// Adds no reference of its own: the caller's reference passes to the engine, and the release in
// engine_reset gives it up.
void set_host(EngineHost* host) { the_host = host; }

EngineHost* current_host() { return the_host; }
