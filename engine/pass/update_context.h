// Updating an archive through the archive tree: one pass loads every member
// into the tree, a second pass changes the tree from the paths it is given
// and writes the whole tree into a temporary archive, which then takes the
// place of the original. The original is replaced only when every step
// succeeded, so an update that fails leaves it exactly as it was.
#pragma once

#include <cstdint>
#include <string>

#include "osdep/platform.h"
#include "pass/tar_operation.h"
#include "tree/member_table.h"

class TARFILE;
class TARMEMBER;
struct dta;
struct UPDATECONTEXT;

// Change codes: what the update does with each file it finds on disk.
constexpr int32_t UPDATE_ADD = 9;       // add it (replacing a member of its name)
constexpr int32_t UPDATE_REPLACE = 10;  // the same: replace or add
constexpr int32_t UPDATE_REMOVE = 11;   // remove the member of its name
// The pass's names are member names or patterns of members to remove; no
// file on disk is looked at.
constexpr int32_t UPDATE_REMOVE_NAMED = 12;

// Context kinds: which of them end with the temporary archive copied over the
// original (the others keep the temporary archive as the result).
constexpr int32_t UPDATE_KIND_REPLACE = 0;
constexpr int32_t UPDATE_KIND_COPY = 1;
constexpr int32_t UPDATE_KIND_KEEP = 5;

// Loads the members of the archive being updated into the context's tree.
class TREELOAD : public TAROPERATION {
public:
    explicit TREELOAD(UPDATECONTEXT* c) : context(c) {}
    uint32_t op_kind() override;
    int op_begin() override;
    int op_member(TARFILE* archive, TARMEMBER* member, pass_ctx* ctx) override;

    UPDATECONTEXT* context;
};

// Changes the tree from the pass's names and writes it into the archive the
// pass creates (the temporary archive).
class TREEUPDATE : public TAROPERATION {
public:
    explicit TREEUPDATE(UPDATECONTEXT* c) : context(c) {}
    uint32_t op_kind() override;
    int op_begin() override;
    int op_end() override;
    int op_member(TARFILE* archive, TARMEMBER* member, pass_ctx* ctx) override;
    // walk_data is unused: the operation itself is the walk's data.
    int op_file(void* walk_data, const char* prefix, dta* found) override;
    // A directory the walk found, as an entry of its own unless the tree
    // has one.
    void add_directory(const char* prefix, dta* found);

    UPDATECONTEXT* context;
    int32_t root_len = 0;       // for atPathTraverse
    TARFILE* target = nullptr;  // the archive being written, during op_member
};

struct UPDATECONTEXT {
    UPDATECONTEXT() : load(this), update(this) {}
    UPDATECONTEXT(const UPDATECONTEXT&) = delete;
    UPDATECONTEXT& operator=(const UPDATECONTEXT&) = delete;

    TREELOAD load;
    TREEUPDATE update;
    // The archive tree of the update: every member, loaded or added, as a
    // compact node (a loaded member's header is read again when written).
    MemberTable members;
    char path[PATH_BUF] = {};       // the archive being updated
    TARFILE* archive = nullptr;     // its archive object, open while the tree is written
    char temp_path[PATH_BUF] = {};  // the temporary archive ("trqXXXXX")
    int32_t kind = UPDATE_KIND_REPLACE;
    int32_t change = 0;
    // Things that went wrong, each reported when it happened: while this is
    // not 0 the original archive is not replaced.
    int32_t failures = 0;
    int32_t loaded = 0;  // members the loading pass has seen
};

extern UPDATECONTEXT update_context;

// Empties the tree, closes an archive left open and forgets the names and
// failures of an earlier update.
void reset_update_context(UPDATECONTEXT& c);

// The whole update of archive_path: load, change (change code, names ended
// by a null entry), write the temporary archive, replace the original.
// Returns 0 on success; otherwise the original archive is unchanged, the
// temporary archive is removed and the cause has been reported.
int tar_update(const char* archive_path, const char** names, int32_t change);

// Writes the tree's members into archive, each directory's own entry first
// and then its children in the order they were added; a loaded member's
// header is read again from loaded_from, and its data copied from there. 1,
// or 0 when one could not be written (reported, the engine error code set).
int add_tree_members(TARFILE* archive, const MemberTable& members, TARFILE* loaded_from);

// Puts the temporary archive in the place of the archive being updated:
// closes the context's archive, writes the original's leading bytes before
// the archive (a program an archive is appended to) and the temporary
// archive into a new file beside the original, and renames it over the
// original. 0 on success; otherwise the error code is set (5 a file cannot
// be opened, 6 a write fell short), the original is untouched and the new
// file removed. The temporary archive is removed either way.
int copytar2tar();

// Reports "qxeng: NAME WHY." and counts the failure: the update will not
// replace the original.
void update_failure(UPDATECONTEXT& c, const char* name, const char* why);

// The member name the tree stores a path under: no drive, no empty or "."
// parts, ".." taking away the part before it; parts joined with PATH_SEP.
std::string tree_stored_name(const char* path);

// Whether a member's name ends in a separator.
bool name_ends_in_separator(const char* name);
// A name ending in a separator is a directory entry whatever its attributes
// say (tar's directories): the update takes the member so, when it loads it
// and when it reads its header again.
void take_directory_entry(TARMEMBER* member);
