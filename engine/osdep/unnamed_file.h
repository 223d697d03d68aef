// A new file that has no name until it is complete: made in the directory
// where it will be named, so that naming it is one step, and gone by itself
// if the run ends first (nothing is left for anyone to clean up).
#pragma once

// A new unnamed file, read/write, in the directory of path, with the
// permissions a new file there gets (mode, less the umask). The descriptor,
// or -1 with errno set, also where the system makes no such files (the
// caller then makes a named one).
int create_unnamed_file(const char* path, int mode = 0666);
// Gives the unnamed file open on fd the name path, which must be free.
// 0, or the errno of the failure (EEXIST: something holds the name).
int name_unnamed_file(int fd, const char* path);
