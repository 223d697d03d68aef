/*
 * Clamps the 64-bit answer of disk_free_bytes, so 5 GiB free becomes 0x7FFFFFFF.
 */
#include "osdep/disk_space.h"

uint32_t disk_free(const char* archive_path, uint32_t* cluster) {
    uint64_t free_bytes = disk_free_bytes(archive_path, cluster);
    return free_bytes > DISK_FREE_LIMIT ? DISK_FREE_LIMIT : static_cast<uint32_t>(free_bytes);
}
