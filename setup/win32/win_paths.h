// Paths as the setup program's Windows services need them.
#pragma once

#include <string>

// directory and name with one "\" between them.
std::string join_windows_path(const std::string& directory, const std::string& name);
// The absolute form of path (relative to the current directory); path
// itself when the system cannot tell.
std::string full_windows_path(const std::string& path);
