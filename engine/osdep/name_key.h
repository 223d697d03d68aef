// The text by which the platform tells names apart: two names are one when
// their keys are equal. Lets a table find a name in constant time under the
// platform's own rule.
#pragma once

#include <string>
#include <string_view>

// Windows: lower case, "/" as "\". POSIX: the name itself.
std::string file_name_key(std::string_view name);
