// What a file holds besides its bytes: permission bits, owner, symbolic and
// hard links, exact times. POSIX carries all of it; on Windows the calls
// that have no counterpart do nothing and say so.
#pragma once

#include <cstdint>
#include <string>

// The process's umask (read without changing it for good).
uint32_t current_umask();
// 1 when these calls can do anything on this platform.
int platform_has_posix_meta();
// Each returns 0 or the errno of the failure.
int set_file_mode(const char* path, uint32_t permission_bits);
int read_symlink(const char* path, std::string* target);
int make_symlink(const char* target, const char* path);
int make_hard_link(const char* existing, const char* path);
// The link's own time, not its target's.
int set_link_time(const char* path, int64_t modification_time);
int set_owner(const char* path, int64_t uid, int64_t gid, bool link_itself);
// The same for the file open on fd (one that may have no name yet).
int set_descriptor_mode(int fd, uint32_t permission_bits);
int set_descriptor_owner(int fd, int64_t uid, int64_t gid);
// The user and group names of the ids ("" when unknown), and the ids of
// names (false when unknown).
std::string user_name(int64_t uid);
std::string group_name(int64_t gid);
bool user_id(const std::string& name, int64_t* uid);
bool group_id(const std::string& name, int64_t* gid);
// 1 when the process runs as the superuser (it may give files away).
int running_as_root();
// The status of path itself, not of a link's target: type and permission
// bits (st_mode), 0 when it does not exist.
uint32_t link_status_mode(const char* path);
