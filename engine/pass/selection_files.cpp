// Selection of files found on disk: the name rules that archive members
// share, and the newer-than date taken from the file's own time.
#include "archive/archive_times.h"
#include "archive/tar_member.h"
#include "core/engine_state.h"
#include "osdep/dir_search.h"
#include "pass/add_paths.h"
#include "pass/selection.h"

int selected_found_file(const char* prefix, const dta* found) {
    if (!name_selected(found->name, found->attr)) return 0;
    if (newer_than == 0) return 1;
    // The file's time as the member made from it would carry it.
    TARMEMBER member;
    member.level = engine_state->level;
    member.os_kind = engine_state->host_kind;
    if (dta_to_member(&member, prefix, found) != 0) return 1;  // the adding reports the name
    return TARTIME2unixtime(&member.time) > static_cast<int64_t>(newer_than) ? 1 : 0;
}
