// Which file a name or an open descriptor stands for, without being misled
// by links: what extraction needs so that it never writes through a link it
// did not mean to, nor over the archive it reads.
#pragma once

#include <cstdint>

#include "osdep/file_attrs.h"

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;  // the file index on Windows
    bool valid = false;
};

inline bool same_file(const FileIdentity& a, const FileIdentity& b) {
    return a.valid && b.valid && a.device == b.device && a.inode == b.inode;
}

// Identity of the file a path leads to (links followed). 0 or an errno.
int path_identity(const char* path, FileIdentity* id);
// Identity of the name itself: a symbolic link is its own file here.
int link_identity(const char* path, FileIdentity* id);
// Identity of an open descriptor, with its size in the same look when size
// is given (-1 where the system tells none). 0 or an errno.
int fd_identity(int fd, FileIdentity* id, int64_t* size = nullptr);
// 1 when the name itself is a symbolic link (or a Windows reparse point).
int is_symbolic_link(const char* path);
// What holds the name itself (a link not followed), in one look.
enum class Presence {
    None,
    Entry,
    Link
};
Presence path_presence(const char* path);
// The status of the name itself, a link not followed. 0 or an errno.
int link_status(const char* path, FileStatus* st);
// Puts from in the place of to in one step, replacing a file (or a link:
// never its target) that holds the name. 0 or an errno.
int replace_file(const char* from, const char* to);
// Puts from at to only where nothing holds that name: EEXIST when something
// does, and both stay as they were. 0 or an errno.
int place_new_file(const char* from, const char* to);
// Gives the file at to the permission bits of the regular file at from,
// when there is one: a file that takes another's place keeps its access.
void keep_permissions(const char* from, const char* to);
