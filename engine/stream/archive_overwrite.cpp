/*
 * Guards existing archives against being overwritten unasked, remembering the answer in
 * archive_overwrite_policy between calls.
 */
#include "stream/archive_overwrite.h"

#include <cstring>
#include <string>

#include "archive/archive_ops.h"
#include "archive/tar_file.h"
#include "core/engine_state.h"
#include "core/process_exit.h"
#include "core/questions.h"
#include "osdep/file_attrs.h"

int ask_archive_overwrite(const char* path) {
    if (!path_exists(path)) return 1;
    // Once POLICY_ALL is set, the stored answer decides without another question.
    if (!(archive_overwrite_policy & POLICY_ALL)) {
        const std::string question = std::string(path) + " exists, overwrite ? [(y)/n/Y/N]";
        ask_policy(question.c_str(), &archive_overwrite_policy, 1);
    }
    // Nonzero means go ahead; it is a masked bit, so don't compare it with 1.
    return archive_overwrite_policy & POLICY_YES;
}

TARFILE* open_archive_asking(const char* path, int32_t flags, int32_t new_kind) {
    const bool to_stdout = path && std::strcmp(path, "-") == 0;
    // A refusal exits with 0 here, so callers never get it as a null archive.
    if ((flags & OPEN_KIND_MASK) == OPEN_CREATE && !(flags & MODE_NO_ASK) && !to_stdout &&
        !ask_archive_overwrite(path))
        eng_exit(0);
    return taropen(path, flags, new_kind);
}
