#include "stream/file_removal.h"

#include <cerrno>
#include <string>

#include "core/engine_state.h"
#include "core/output.h"
#include "core/questions.h"
#include "osdep/file_attrs.h"
#include "osdep/fs_ops.h"

void remove_path(const char* path) {
    if (stat_is_dir(path)) {
        // A directory that is not empty stays, silently. A link to a
        // directory is removed as the link it is.
        if (remove_directory(path) == ENOTDIR) remove_file(path);
        return;
    }
    uint32_t attributes = get_file_attributes(path);
    bool read_only = attributes != INVALID_ATTRIBUTES && (attributes & FA_RDONLY) != 0;
    // Asked before the removal is tried: POSIX lets a read-only file go as
    // long as its directory is writable, Windows refuses, and the question
    // must be the same on both.
    if (!read_only) {
        remove_file(path);
        return;
    }
    if (!(readonly_delete_policy & POLICY_ALL)) {
        std::string question(path);
        question += " readonly attribute set, delete ? [(y)/n/Y/N]";
        ask_policy(question.c_str(), &readonly_delete_policy, 1);
    }
    if (!(readonly_delete_policy & POLICY_YES)) return;
    if (!set_file_attributes(path, 0)) eng_printf("Unable to set attributes on %s.\n", path);
    remove_file(path);
}
