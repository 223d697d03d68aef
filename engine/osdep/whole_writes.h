// Writes that go through whole or not at all: every byte of a buffer to a
// descriptor, and a file's new contents put in its place in one step.
#pragma once

#include <cstddef>

// Writes all n bytes of data to fd, however many writes that takes. 0, or
// the errno of the write that failed (ENOSPC for one that took nothing).
int qx_write_all(int fd, const void* data, size_t n);

// Gives the file at path the n bytes of data as its contents: they are
// written under a fresh name beside it (made exclusively, so never through
// whatever holds a name, and registered for removal should the run be
// interrupted) and renamed into its place once complete. 0, or the errno of
// the step that failed; the file at path is then as it was.
int replace_contents(const char* path, const void* data, size_t n);
