// Member selection. A pattern without a separator is matched against the
// name part of a stored name, so it selects a file wherever it lies in the
// archive's directories; one with a separator is matched against the whole
// stored name, "\\" and "/" counting as the same.
#include "pass/selection.h"

#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_times.h"
#include "archive/tar_member.h"
#include "core/engine_state.h"
#include "osdep/paths.h"

namespace {
constexpr uint32_t ATTR_VOLUME_LABEL = 0x08;

std::vector<int> hits;
bool peeking = false;  // answers are not counted as hits

void count_hit(size_t i) {
    if (peeking) return;
    if (hits.size() < select_list.size()) hits.resize(select_list.size(), 0);
    ++hits[i];
}

bool has_separator(const std::string& text) {
    for (char c : text)
        if (is_path_separator(static_cast<unsigned char>(c))) return true;
    return false;
}

std::string with_slashes(std::string text) {
    for (char& c : text)
        if (is_path_separator(static_cast<unsigned char>(c))) c = '/';
    return text;
}

// full is the whole stored name, or null where only a name part is known.
int pattern_selected(const char* name, const char* full, uint32_t attr) {
    if (attr & ATTR_VOLUME_LABEL) return 0;
    if (select_list.empty()) return 1;
    for (size_t i = 0; i < select_list.size(); ++i) {
        const std::string& pattern = select_list[i];
        if (pattern.empty()) continue;
        bool match;
        if (full && has_separator(pattern))
            match = wildcard_match(with_slashes(pattern).c_str(), with_slashes(full).c_str()) != 0;
        else
            match = wildcard_match(pattern.c_str(), name) != 0;
        if (match) {
            count_hit(i);
            return 1;
        }
    }
    return 0;
}
}  // namespace

void reset_selection_hits() { hits.assign(select_list.size(), 0); }

int selection_hits(size_t pattern) { return pattern < hits.size() ? hits[pattern] : 0; }

int name_selected(const char* name, uint32_t attr) { return pattern_selected(name, nullptr, attr); }

int path_selected(const char* name, const char* full, uint32_t attr) { return pattern_selected(name, full, attr); }

int selected_found_file_peek(const char* prefix, const dta* found) {
    peeking = true;
    const int selected = selected_found_file(prefix, found);
    peeking = false;
    return selected;
}

int selected_file(const char* prefix, const dta* found, TARMEMBER* member) {
    if (found || !member) return found ? selected_found_file(prefix, found) : 0;
    char name[PATH_BUF] = "";
    dirsplit(member->name, nullptr, name);
    if (!pattern_selected(name, member->name, member->attr)) return 0;
    if (newer_than != 0) {
        TARTIME t = member->time;  // the conversion may fill an empty record
        if (TARTIME2unixtime(&t) <= static_cast<int64_t>(newer_than)) return 0;
    }
    return 1;
}
