// File descriptors and streams with 64-bit positions and binary mode on
// every platform: the rest of the engine opens and positions files only
// through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// open(2) flags as the platform spells them, always binary.
int qx_open(const char* path, int flags, int mode = 0644);
// Exclusive, owner-only creation (for temporary files).
int qx_open_exclusive(const char* path);
// The same, for a file that no directory shows while it is open and that
// goes when it is closed, also when the process is killed: POSIX removes
// the name at once, Windows when the file is closed.
int qx_open_exclusive_unnamed(const char* path);
long qx_read(int fd, void* buf, size_t n);
long qx_write(int fd, const void* buf, size_t n);
int64_t qx_lseek(int fd, int64_t offset, int whence);
// How many descriptors the process may hold open at once.
int64_t qx_open_files_allowed();
int qx_close(int fd);
// Size of an open file, -1 when it cannot be told.
int64_t qx_fd_size(int fd);
// Cuts or extends an open file to size bytes. 0 on success.
int qx_ftruncate(int fd, int64_t size);

FILE* qx_fopen(const char* path, const char* mode);  // mode without "b": added
FILE* qx_fdopen(int fd, const char* mode);
// A stream that writes at most size bytes at data, unbuffered (the writer
// hands over blocks of its own); a write past them fails. Null where the
// platform has none (Windows).
FILE* qx_memory_writer(void* data, size_t size);
// A stream that reads size bytes at data (not copied; size at least 1).
// Null where the platform has none.
FILE* qx_memory_reader(void* data, size_t size);
// Opens a regular file for reading; null for anything else, such as a pipe,
// whose opening would wait for a writer.
FILE* qx_fopen_regular(const char* path);
int qx_fseek(FILE* f, int64_t offset, int whence);
int64_t qx_ftell(FILE* f);
