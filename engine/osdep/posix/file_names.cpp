#include "osdep/file_names.h"

// POSIX names that differ in case name different files.
bool same_file_name(std::string_view a, std::string_view b) { return a == b; }
