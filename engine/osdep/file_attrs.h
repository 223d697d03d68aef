// File status and DOS-style attributes. On POSIX the attributes are derived
// from the status: directory, read-only when the owner may not write, hidden
// for names that begin with ".", archive for regular files.
#pragma once

#include <cstdint>

constexpr uint32_t FA_RDONLY = 0x01;
constexpr uint32_t FA_HIDDEN = 0x02;
constexpr uint32_t FA_SYSTEM = 0x04;
constexpr uint32_t FA_LABEL = 0x08;
constexpr uint32_t FA_DIREC = 0x10;
constexpr uint32_t FA_ARCH = 0x20;
// What get_file_attributes answers for a path it cannot read.
constexpr uint32_t INVALID_ATTRIBUTES = 0xFFFFFFFFu;

// The part of a file's status the engine uses.
struct FileStatus {
    int64_t size;
    int is_dir;
    int is_regular;
    int64_t atime;  // calendar seconds
    int64_t mtime;
    int64_t ctime;  // status change (POSIX) or creation (Windows)
};

// Fills st (zeroed on failure) and returns 0, or the errno of the failure.
int file_status(const char* path, FileStatus* st);
// 1 when the open descriptor is a regular file, else 0.
int descriptor_is_regular(int fd);
// The status of the open descriptor's file, as file_status gives a path's.
int descriptor_status(int fd, FileStatus* st);
// 1 when something of that name exists (a dangling link counts), else 0.
int path_exists(const char* path);
// Non-zero when the path's status says directory; 0 otherwise or unreadable.
int stat_is_dir(const char* path);
// stat_is_dir, or the path has an empty name part (ends in a separator,
// "." or "..").
int is_dir_path(const char* path);

uint32_t get_file_attributes(const char* path);
// Only the read-only bit can be changed on POSIX: clearing it gives the
// owner write permission, setting it takes write permission from everyone.
// Non-zero on success.
int set_file_attributes(const char* path, uint32_t attributes);
