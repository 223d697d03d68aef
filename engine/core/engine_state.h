// The one engine of the process: its settings and results, and the run
// variables that live beside them. Every part of the engine reads and writes
// these directly; nothing here is guarded, the engine runs on one thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TARFILE;
class EngineHost;
struct PathWalker;

struct EngineState {
    int32_t error;           // index into the error table; 0 = no error
    int32_t max_depth;       // depth limit of the directory walk; -1 = none
    int32_t go_on;           // cleared to end the current pass and the volume loop
    char command[256];       // template of the per-file command operation
    int32_t verbose;         // extra progress lines and the coder's progress display
    int32_t stdout_is_file;  // standard output is a regular file
    int32_t level;           // first header number of added members
    int32_t host_kind;       // second header number; rule for name normalisation
    int32_t new_kind;        // class that a creating pass makes: 1 RIRAZO, 3 Unix tar
};

// The record itself and the one pointer through which it is reached.
extern EngineState* const engine_state;

// Run variables.
extern TARFILE* gtar_tp;            // archive of the current pass
extern const char* sig_primary;     // primary RIRAZO signature line
extern const char* sig_alternate;   // alternate RIRAZO signature line
extern char tar_path[260];          // archive path of the current pass
extern int32_t first_volume;

// Policy answer words: bit 1 = yes, bit 2 = given for all.
constexpr int32_t POLICY_YES = 1;
constexpr int32_t POLICY_ALL = 2;
extern int32_t overwrite_policy;
extern int32_t equivalent_policy;
extern int32_t truncate_policy;
extern int32_t newer_policy;
extern int32_t skip_error_policy;
extern int32_t archive_overwrite_policy;
extern int32_t readonly_delete_policy;
// Whether to read on after a damaged member: with POLICY_ALL the question
// is not asked (-y / -n; the setup program reads on).
extern int32_t recovery_policy;

extern int32_t no_bell;
extern int32_t short_headers;
extern int32_t lower_names;
extern PathWalker* path_walker;
extern char rename_to[256];
extern int32_t newer_than;
extern int32_t member_selector;
extern int32_t lz_search_kind;     // match search of the members a run compresses; 0 = hash chains
extern std::vector<std::string> select_list;

// Puts every setting and run variable to its start value, releases the
// registered host and runs the reset steps. Returns 0.
int engine_reset();
// A layer above the core that keeps state of its own between runs has it put
// back by engine_reset through step (the read buffer's is added by
// engine_init, archive/engine_init.h). A step is added once.
void add_reset_step(void (*step)());
// Registers the host; the engine holds the reference until the next reset.
void set_host(EngineHost* host);
EngineHost* current_host();
