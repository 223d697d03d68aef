#include <cstring>
#include <vector>

#include "osdep/file_attrs.h"
#include "osdep/paths.h"

int stat_is_dir(const char* path) {
    FileStatus st;
    return file_status(path, &st) == 0 && st.is_dir ? 1 : 0;
}

int is_dir_path(const char* path) {
    if (stat_is_dir(path)) return 1;
    size_t len = std::strlen(path);
    if (len == 0) return 0;
    // dirsplit may join "." or ".." back onto the directory: room for one more.
    std::vector<char> dir(len + 2), name(len + 2);
    dirsplit(path, dir.data(), name.data());
    return name[0] == '\0' ? 1 : 0;
}
