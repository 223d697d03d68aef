// Placeholder until the found-file half lands: the name rules only.
#include "osdep/dir_search.h"
#include "pass/selection.h"

int selected_found_file(const char*, const dta* found) {
    return name_selected(found->name, found->attr);
}
