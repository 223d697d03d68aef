// The setup program's own file: the archive is appended to it.
#include <windows.h>

#include <string>

#include "platform_services.h"

namespace {
// The longest path the system's wide forms allow.
constexpr DWORD LONGEST_PATH = 32768;
}  // namespace

std::string own_executable_path(const char* argv0) {
    // A name that fills the buffer may have been cut: try a larger one.
    for (DWORD room = MAX_PATH; room <= LONGEST_PATH; room *= 2) {
        std::string path(room, '\0');
        const DWORD n = GetModuleFileNameA(nullptr, &path[0], room);
        if (n == 0) break;
        if (n < room) {
            path.resize(n);
            return path;
        }
    }
    return argv0 ? argv0 : "";
}
