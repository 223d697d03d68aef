// A new file beside an existing (or future) one, for content that takes the
// other's place only once it is complete.
#pragma once

#include <cstddef>

// Creates exclusively, in the directory of path, a file of a name nobody
// uses (".qx" and five digits), with the permissions a new file of that
// directory gets (mode, less the umask). The name goes to out (cap bytes).
// Returns the open descriptor (read/write), or -1 with errno set.
int create_sibling_temp(const char* path, char* out, size_t cap, int mode = 0666);
