// Free space of the file system that holds a path.
#pragma once

#include <cstdint>

// Cluster size used when the system cannot tell one.
constexpr uint32_t DEFAULT_CLUSTER = 512;
// The most that disk_free reports: sums of it with a cluster and an archive
// size (both below 2 GiB) still fit the engine's 32-bit arithmetic.
constexpr uint32_t DISK_FREE_LIMIT = 0x7FFFFFFFu;

// Free bytes on the file system (drive) of path, which need not exist yet:
// its directory, or the current directory, is asked. cluster (or null)
// receives the allocation unit, never 0. On failure: 0 free bytes and
// DEFAULT_CLUSTER.
uint64_t disk_free_bytes(const char* path, uint32_t* cluster);
// The same for an archive's path, cut to DISK_FREE_LIMIT rather than
// wrapped, as the volume writer keeps 32-bit sizes.
uint32_t disk_free(const char* archive_path, uint32_t* cluster);
