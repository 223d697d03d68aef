/*
 * Asks about replacing a file only while the shared policy lacks POLICY_ALL; decide_existing in
 * extraction reads the same variable.
 */
#include "pass/archive_overwrite.h"

#include <string>

#include "core/engine_state.h"
#include "core/questions.h"
#include "osdep/file_attrs.h"

int ask_archive_overwrite(const char* path) {
    if (!path_exists(path)) return 1;
    if (!(archive_overwrite_policy & POLICY_ALL)) {
        const std::string question = std::string(path) + " exists, overwrite ? [(y)/n/Y/N]";
        ask_policy(question.c_str(), &archive_overwrite_policy, 1);
    }
    // A standing answer skips the question and is decided by this same bit.
    return archive_overwrite_policy & POLICY_YES;
}
