// Whether two names (or two paths in the same spelling) name the same file,
// by their text alone: the platform's own rule.
#pragma once

#include <string_view>

// Windows: without regard to case, "\" and "/" alike. POSIX: exactly.
bool same_file_name(std::string_view a, std::string_view b);
