#include "stream/file_removal.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/engine_state.h"
#include "core/output.h"
#include "core/questions.h"
#include "osdep/file_attrs.h"
#include "osdep/fs_ops.h"

int remove_path(const char* path) {
    if (stat_is_dir(path)) {
        // A directory that is not empty stays, silently (the system says so
        // with either code). A link to a directory is removed as the link it
        // is.
        const int err = remove_directory(path);
        if (err == 0 || err == ENOTEMPTY || err == EEXIST) return 0;
        if (err == ENOTDIR) return remove_file(path);
        // The system may speak of its rights (a parent that cannot be
        // written) before it looks inside: a directory that still holds
        // something stays all the same, and silently.
        std::error_code ec;
        if (!std::filesystem::is_empty(path, ec) && !ec) return 0;
        return err;
    }
    uint32_t attributes = get_file_attributes(path);
    bool read_only = attributes != INVALID_ATTRIBUTES && (attributes & FA_RDONLY) != 0;
    // Asked before the removal is tried: POSIX lets a read-only file go as
    // long as its directory is writable, Windows refuses, and the question
    // must be the same on both.
    if (!read_only) return remove_file(path);
    if (!(readonly_delete_policy & POLICY_ALL)) {
        std::string question(path);
        question += " readonly attribute set, delete ? [(y)/n/Y/N]";
        ask_policy(question.c_str(), &readonly_delete_policy, 1);
    }
    // Declined: kept as the user asked.
    if (!(readonly_delete_policy & POLICY_YES)) return 0;
    if (!set_file_attributes(path, 0)) eng_printf("Unable to set attributes on %s.\n", path);
    return remove_file(path);
}
