/*
 * Finds the running program's own path through the /proc/self/exe link and falls back on argv[0]
 * where that cannot be read.
 */
#include <unistd.h>

#include <string>

#include "platform_services.h"

std::string own_executable_path(const char* argv0) {
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", &path[0], path.size());
    // readlink adds no terminator and cuts a long path silently, so a result that fills the buffer
    // counts as possibly cut.
    if (n > 0 && static_cast<size_t>(n) < path.size()) {
        path.resize(static_cast<size_t>(n));
        return path;
    }
    return argv0 ? argv0 : "";
}
