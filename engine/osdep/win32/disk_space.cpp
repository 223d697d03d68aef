/*
 * Computes a drive's free space from its cluster size and count of free clusters. The default
 * cluster size is stored first, so the caller has a usable one even when the query fails and 0 is
 * returned.
 */
#include "osdep/disk_space.h"

#include <windows.h>

#include "osdep/paths.h"

uint64_t disk_free_bytes(const char* path, uint32_t* cluster) {
    if (cluster) *cluster = DEFAULT_CLUSTER;
    // The root of the path's drive, or the current drive's.
    char root[4] = {0};
    const char* ask = nullptr;
    if (path && path[0] && path[1] == ':') {
        root[0] = path[0];
        root[1] = ':';
        root[2] = '\\';
        ask = root;
    }
    DWORD sectors = 0, bytes = 0, free_clusters = 0, total = 0;
    if (!GetDiskFreeSpaceA(ask, &sectors, &bytes, &free_clusters, &total)) return 0;
    uint64_t unit = static_cast<uint64_t>(sectors) * bytes;
    if (unit == 0) return 0;
    // 8 sectors of 512 bytes give 4096; a product beyond 32 bits leaves the default.
    if (cluster && unit <= 0xFFFFFFFFu) *cluster = static_cast<uint32_t>(unit);
    return static_cast<uint64_t>(free_clusters) * unit;
}
