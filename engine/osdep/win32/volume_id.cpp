#include "osdep/volume_id.h"

#include <windows.h>

#include <cctype>
#include <string>

namespace {

// The volume root of a path ("C:\", "\\server\share\"), from its full form.
std::string volume_of(const char* path) {
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return std::string();
    char root[MAX_PATH];
    if (!GetVolumePathNameA(full, root, sizeof root)) return std::string(full, 2);
    std::string text = root;
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

int same_volume(const char* a, const char* b) {
    std::string va = volume_of(a), vb = volume_of(b);
    if (va.empty() || vb.empty()) return 1;  // unknown: try the rename
    return va == vb ? 1 : 0;
}
