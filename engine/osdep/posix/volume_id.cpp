#include "osdep/volume_id.h"

#include <sys/stat.h>

#include <string>

namespace {

// The device of path, or of the nearest existing directory above it.
bool device_of(std::string path, dev_t* device) {
    for (;;) {
        struct stat st;
        if (!path.empty() && stat(path.c_str(), &st) == 0) {
            *device = st.st_dev;
            return true;
        }
        while (!path.empty() && path.back() == '/') path.pop_back();
        size_t slash = path.find_last_of('/');
        if (slash == std::string::npos) {
            if (stat(".", &st) != 0) return false;
            *device = st.st_dev;
            return true;
        }
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

}  // namespace

int same_volume(const char* a, const char* b) {
    dev_t da, db;
    if (!device_of(a, &da) || !device_of(b, &db)) return 1;  // unknown: try the rename
    return da == db ? 1 : 0;
}
