// Setting a file's access and modification times.
#pragma once

#include <cstdint>

// Both times in calendar seconds. 0 on success, else the errno.
int set_file_times(const char* path, int64_t access_time, int64_t modification_time);
// The same for the file open on fd, with no look-up of its name (the times
// stay when the file is renamed).
int set_descriptor_times(int fd, int64_t access_time, int64_t modification_time);
// Both times become the system's current time. 0 on success, else the errno.
int set_file_times_now(const char* path);
