// A new target made under its own name from the start, where the system can
// still take that name away while the file is open: a run interrupted in the
// middle of writing it then leaves nothing behind. Windows cannot remove a
// file that is open, so there the caller makes its file beside the target.
#pragma once

// A new file at path, which must be free (nothing, not even a link, is
// there), read/write, with the permissions a new file there gets (mode, less
// the umask). The descriptor, or -1 with errno set: EEXIST when the name is
// taken, ENOSYS where the platform makes no such files.
int create_named_new_file(const char* path, int mode = 0666);
