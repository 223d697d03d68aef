#include "osdep/disk_space.h"

#include <sys/statvfs.h>

#include <string>

#include "osdep/paths.h"

uint64_t disk_free_bytes(const char* path, uint32_t* cluster) {
    if (cluster) *cluster = DEFAULT_CLUSTER;
    // The file itself may not exist yet: ask for the directory that holds it.
    std::string dir(path ? path : "");
    size_t cut = dir.size();
    while (cut > 0 && !is_path_separator(dir[cut - 1])) --cut;
    dir.resize(cut);
    if (dir.empty()) dir = ".";
    struct statvfs vfs;
    if (::statvfs(dir.c_str(), &vfs) != 0) return 0;
    uint64_t block = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    if (cluster && block > 0 && block <= 0xFFFFFFFFu) *cluster = static_cast<uint32_t>(block);
    return static_cast<uint64_t>(vfs.f_bavail) * block;
}
