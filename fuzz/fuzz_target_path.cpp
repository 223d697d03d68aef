// Fuzz target of the way a member name becomes a target path: whatever the
// name, an accepted target lies below the destination, also once its "."
// and ".." segments are resolved.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_engine.h"
#include "osdep/paths.h"
#include "osdep/platform.h"
#include "pass/path_qualify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_engine::quiet_engine();
    if (size >= PATH_BUF) return 0;
    const std::string name(reinterpret_cast<const char*>(data), size);
    if (name.find('\0') != std::string::npos) return 0;
    const std::string dest = std::string("qxdest") + PATH_SEP + "inner";
    char path[PATH_BUF];
    std::snprintf(path, sizeof path, "%s", dest.c_str());
    if (magic_strcat_slash(path, name.c_str(), 0) != MAGIC_OK) {
        if (dest != path) std::abort();  // a refusal leaves the destination alone
        return 0;
    }
    remove_dot_segments(path);
    const std::string target = path;
    if (target == dest) return 0;  // the destination itself (a name of "." or "/")
    if (target.compare(0, dest.size() + 1, dest + PATH_SEP) != 0) std::abort();
    // No segment of what was appended may climb.
    const std::string rest = target.substr(dest.size());
    if (rest.find(std::string(1, PATH_SEP) + ".." + PATH_SEP) != std::string::npos) std::abort();
    if (rest.size() >= 3 && rest.compare(rest.size() - 3, 3, std::string(1, PATH_SEP) + "..") == 0)
        std::abort();
    return 0;
}
