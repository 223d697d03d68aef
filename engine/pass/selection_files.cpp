// Selection of files found on disk: the name rules that archive members
// share, and the newer-than date taken from the file's own time.
#include <cctype>
#include <string>

#include "archive/archive_times.h"
#include "archive/tar_member.h"
#include "core/engine_state.h"
#include "osdep/dir_search.h"
#include "osdep/paths.h"
#include "pass/add_paths.h"
#include "pass/selection.h"

namespace {

// The found file's path as the member made from it would be named: without
// a drive, leading separators, "." parts, or anything up to a ".." part. A
// pattern with a separator is matched against it, as against a stored name.
std::string member_path(const char* prefix, const char* name) {
    std::string path = prefix ? prefix : "";
    if (!path.empty() && !is_path_separator(static_cast<unsigned char>(path.back()))) path += '/';
    path += name;
    size_t start = 0;
    if (HAS_DRIVES && path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        start = 2;
    std::string joined;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !is_path_separator(static_cast<unsigned char>(path[end]))) ++end;
        const std::string part = path.substr(start, end - start);
        if (part == "..")
            joined.clear();
        else if (!part.empty() && part != ".")
            joined += (joined.empty() ? "" : "/") + part;
        start = end + 1;
    }
    return joined;
}

}  // namespace

int selected_found_file(const char* prefix, const dta* found) {
    if (!path_selected(found->name, member_path(prefix, found->name).c_str(), found->attr)) return 0;
    if (newer_than == 0) return 1;
    // The file's time as the member made from it would carry it.
    TARMEMBER member;
    member.level = engine_state->level;
    member.os_kind = engine_state->host_kind;
    if (dta_to_member(&member, prefix, found) != 0) return 1;  // the adding reports the name
    return TARTIME2unixtime(&member.time) > static_cast<int64_t>(newer_than) ? 1 : 0;
}
