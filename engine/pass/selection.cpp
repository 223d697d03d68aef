// Member selection: only the name part of a stored name is matched, so a
// pattern selects a file wherever it lies in the archive's directories.
#include "pass/selection.h"

#include "archive/archive_times.h"
#include "archive/tar_member.h"
#include "core/engine_state.h"
#include "osdep/paths.h"

namespace {
constexpr uint32_t ATTR_VOLUME_LABEL = 0x08;
}

int name_selected(const char* name, uint32_t attr) {
    if (attr & ATTR_VOLUME_LABEL) return 0;
    if (select_list.empty()) return 1;
    for (const std::string& pattern : select_list)
        if (!pattern.empty() && wildcard_match(pattern.c_str(), name)) return 1;
    return 0;
}

int selected_file(const char* prefix, const dta* found, TARMEMBER* member) {
    if (found || !member) return found ? selected_found_file(prefix, found) : 0;
    char name[PATH_BUF] = "";
    dirsplit(member->name, nullptr, name);
    if (!name_selected(name, member->attr)) return 0;
    if (newer_than != 0) {
        TARTIME t = member->time;  // the conversion may fill an empty record
        if (TARTIME2unixtime(&t) <= static_cast<int64_t>(newer_than)) return 0;
    }
    return 1;
}
