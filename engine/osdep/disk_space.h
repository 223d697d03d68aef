// Free space of the file system that holds a path.
#pragma once

#include <cstdint>

// Cluster size used when the system cannot tell one.
constexpr uint32_t DEFAULT_CLUSTER = 512;

// Free bytes on the file system (drive) of path, which need not exist yet:
// its directory, or the current directory, is asked. cluster (or null)
// receives the allocation unit, never 0. On failure: 0 free bytes and
// DEFAULT_CLUSTER. The figure is 64-bit; a caller that keeps 32-bit sizes
// must clamp it rather than let it wrap.
uint64_t disk_free_bytes(const char* path, uint32_t* cluster);
