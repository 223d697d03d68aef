#include "core/engine_state.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "core/engine_host.h"
#include "core/errors.h"
#include "core/tmsg.h"

namespace {
EngineState the_state{};
EngineHost* the_host = nullptr;

std::vector<void (*)()>& reset_steps() {
    static std::vector<void (*)()> steps;
    return steps;
}
}  // namespace

EngineState* const engine_state = &the_state;

TARFILE* gtar_tp = nullptr;
const char* sig_primary = nullptr;
const char* sig_alternate = nullptr;
char tar_path[260];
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
char rename_to[256];
int32_t newer_than;
int32_t member_selector;
int32_t lz_search_kind;
std::vector<std::string> select_list;

static int standard_output_is_file() {
    struct stat st;
    if (fstat(fileno(stdout), &st) != 0) return 0;
    return (st.st_mode & S_IFMT) == S_IFREG ? 1 : 0;
}

int engine_reset() {
    EngineState& s = the_state;
    s.error = 0;
    s.max_depth = -1;
    s.go_on = 1;
    s.verbose = 0;
    s.level = 1;
    s.host_kind = 0;
    s.new_kind = 1;

    uint8_t* table = tmsg_table();
    sig_primary = msg_item(table, MSG_SIG_PRIMARY);
    sig_alternate = msg_item(table, MSG_SIG_ALTERNATE);
    first_volume = 1;
    overwrite_policy = equivalent_policy = truncate_policy = newer_policy = 0;
    skip_error_policy = archive_overwrite_policy = readonly_delete_policy = 0;
    recovery_policy = 0;
    no_bell = 0;
    short_headers = 0;
    lower_names = 0;
    path_walker = nullptr;
    rename_to[0] = '\0';
    newer_than = 0;
    member_selector = 0;
    lz_search_kind = 0;

    select_list = std::vector<std::string>();
    s.stdout_is_file = standard_output_is_file();
    if (the_host) {
        EngineHost* host = the_host;
        the_host = nullptr;
        host->release();
    }
    for (void (*step)() : reset_steps()) step();
    return 0;
}

void add_reset_step(void (*step)()) {
    auto& steps = reset_steps();
    if (std::find(steps.begin(), steps.end(), step) == steps.end()) steps.push_back(step);
}

void set_host(EngineHost* host) { the_host = host; }

EngineHost* current_host() { return the_host; }
