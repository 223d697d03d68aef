/*
 * Builds Windows paths as text; whether the file or directory exists is not looked at.
 */
#include "win_paths.h"

#include <windows.h>

std::string join_windows_path(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    const char last = directory.back();
    // C: with the name a stays C:a, relative to that drive's current directory; C:\a would be in
    // its root.
    if (last == '\\' || last == '/' || (last == ':' && directory.size() == 2)) return directory + name;
    return directory + "\\" + name;
}

std::string full_windows_path(const std::string& path) {
    const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::string full(needed, '\0');
    const DWORD n = GetFullPathNameA(path.c_str(), needed, &full[0], nullptr);
    // On success the terminator is not counted, so n is below needed.
    if (n == 0 || n >= needed) return path;
    full.resize(n);
    return full;
}
