// Whether a member of an archive, or a file found on disk, is one the pass
// should handle: the selection patterns and the newer-than date.
#pragma once

#include <cstddef>
#include <cstdint>

class TARMEMBER;
struct dta;

// Members are tested with found null, files on disk with their search record
// and member null. 1 selected, 0 not.
int selected_file(const char* prefix, const dta* found, TARMEMBER* member);
// The name and attribute rules alone: volume labels are never selected; with
// a non-empty select_list the name must match one of its patterns.
int name_selected(const char* name, uint32_t attr);
// The same with the whole name known as well: a pattern with a separator is
// matched against full, one without against name (the last part).
int path_selected(const char* name, const char* full, uint32_t attr);
// The found-file half of selected_file (name rules and newer_than).
int selected_found_file(const char* prefix, const dta* found);
// The same answer without counting it as a hit of its pattern: a look ahead
// at a file that the pass only comes to later, if at all.
int selected_found_file_peek(const char* prefix, const dta* found);

// How often each pattern of select_list selected something since the last
// reset, in the list's order: a pattern that never did names nothing that
// is there, which the user is told.
void reset_selection_hits();
int selection_hits(size_t pattern);
