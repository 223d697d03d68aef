// The one engine of the process: its settings and results, and the run
// variables that live beside them. Every part of the engine reads and writes
// these directly; nothing here is guarded, the engine runs on one thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/archive_kind.h"
#include "core/extracted_members.h"
#include "core/name_hashes.h"
#include "osdep/file_identity.h"
#include "osdep/platform.h"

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
    int32_t new_kind;        // class that a creating pass makes: VARIANT_RIRAZO or VARIANT_UNIX_TAR
};

// The record itself and the one pointer through which it is reached.
extern EngineState* const engine_state;

// Run variables.
extern TARFILE* gtar_tp;           // archive of the current pass
extern const char* sig_primary;    // primary RIRAZO signature line
extern const char* sig_alternate;  // alternate RIRAZO signature line
extern char tar_path[PATH_BUF];    // archive path of the current pass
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
extern char rename_to[PATH_BUF];
extern int32_t newer_than;
extern int32_t member_selector;
extern int32_t lz_search_kind;  // match search of the members a run compresses; 0 = hash chains
extern std::vector<std::string> select_list;

// What the engine's layers keep from one call to the next within a run. They
// live here, beside the settings, so that one reset puts all of them back.

// Volumes (archive layer).
extern int32_t current_volume;        // number of the volume being read or written
extern int32_t first_volume_flag;     // no disk is asked for while set (cleared by the
                                      // first volume name made)
extern int32_t volumes_side_by_side;  // volumes written are files in one directory: the
                                      // next one is made without asking for its disk
extern int64_t volume_limit;          // most bytes a volume file may hold; 0 = the disk's
extern int f_stdio_;                  // the archive of the pass is a standard stream

// The two temporary files through which member data passes: lz_temp_path
// for compressed members (collected before decoding, or compressed before
// storing), copy_temp_path for members copied between archives. A name is
// made on first need and kept for the run, so that the parts of a member
// split over volumes meet in one file.
struct MemberTempName {
    char path[PATH_BUF];
    bool made;  // path holds a name
    bool kept;  // a part of a split member was left in the file by us
};
extern MemberTempName lz_temp_path;
extern MemberTempName copy_temp_path;

// Extraction: the member whose next part (on a later volume) is awaited.
struct InTransit {
    bool active = false;
    bool written = false;  // false: its parts are passed over
    std::string path;
    int64_t next = 0;  // offset the next part must start at
};
extern InTransit in_transit;
extern int32_t failed_members;  // members that could not be extracted or copied
// Members the reader passed over (devices, members too large for the
// engine): an update that rewrote the archive would lose them.
extern int32_t passed_over_members;
extern int32_t cannot_stat_all;  // "a" was the answer to "Cannot stat ..."
// The links this run made, by the identity of the link itself: a later
// member whose way leads through one of them would land wherever the
// archive pointed it.
extern std::vector<FileIdentity> links_made;
// Threads that decode the compressed members of an extraction while the
// pass writes earlier ones; 1: the pass decodes each member itself.
extern int32_t decode_threads;
// The directories this extraction made or found on the way to its targets
// (spelled as the targets' paths spell them, without a last separator): a
// target in one of them, or below one, needs no look at the way up to it.
// Each says whether this run made it (true) or found it.
extern std::unordered_map<std::string, bool> known_directories;
// Every target path this extraction has met, whatever became of it: in a
// directory the run made, a name it has not met holds nothing.
extern NameHashes names_met;

// Writing volumes side by side: each full volume, complete under a name of
// its own beside its real one, waits here until the whole set is written,
// so that a set that fails leaves every file of those names as it was.
struct HeldVolume {
    std::string temp;  // where it is, a registered temporary file
    std::string path;  // the volume's name
    FileIdentity id;
};
extern std::vector<HeldVolume> held_volumes;

// Extraction of what a file holds besides its bytes. -p keeps the set-id
// and sticky bits; directories wait for their mode and time until their
// contents are written; hard links of later members go only to the members
// this run extracted (stored name -> path written).
struct PendingDirectory {
    std::string path;
    bool has_mode = false;
    uint32_t mode = 0;
    int64_t mtime = 0;
};
extern bool keep_special_mode_bits;
// The process's umask as the run first read it (-1: not read yet). Reading
// it means setting it, twice a file; nothing in a run changes it.
extern int64_t run_umask;
extern std::vector<PendingDirectory> pending_directories;
extern ExtractedMembers extracted_members;

// Adding: paths that could not be added; the note about cut member names
// is printed once a run.
extern int32_t add_failed_paths;
extern int32_t added_members;  // files of this run that went into the archive
extern bool names_noted;
// The files stored this run by (device, inode) with their member names: a
// second name of one of them is stored as a hard link. The note about a
// time the DOS words cannot show is printed once a run.
extern std::map<std::pair<uint64_t, uint64_t>, std::string> stored_files;
extern bool dos_clamp_noted;

// Paths named on the command line that matched nothing.
extern int32_t missing_paths;
// Commands of the per-file command operation that could not be started.
extern int32_t start_failures;
// Commands of the same operation that ran and ended with a failure status.
extern int32_t command_failures;
// Errors reported since the run began.
extern int32_t errors_reported;
// The system's reason (errno value) noted for the failure of error code
// reason_code, which the report of that code adds (core/errors.h).
extern int32_t reason_code;
extern int32_t reason_errno;

// Puts every setting and run variable above to its start value, releases
// the registered host and runs the reset steps. Returns 0.
int engine_reset();
// A layer above the core that keeps state of its own between runs has it put
// back by engine_reset through step (the read buffer's is added by
// engine_init, archive/engine_init.h). A step is added once.
void add_reset_step(void (*step)());
// Points sig_primary and sig_alternate at their lines of the message table
// (deciphering it on first use).
void load_signatures();
// Registers the host; the engine holds the reference until the next reset.
void set_host(EngineHost* host);
EngineHost* current_host();
