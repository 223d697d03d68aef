#include "osdep/name_key.h"

// POSIX names that differ in case name different files.
std::string file_name_key(std::string_view name) { return std::string(name); }
