// The process's current directory, and resolving a directory to its
// qualified form without leaving the current directory changed.
#pragma once

#include <cstddef>

#include "osdep/platform.h"

// The current directory into dest (cap bytes); 0, or -1 when it cannot be
// read or does not fit.
int current_directory(char* dest, size_t cap = PATH_BUF);
// Enters directory, reads the resulting current directory into dest (cap
// bytes) and returns to where it was. 0, or -1 when the directory cannot be
// entered or the result does not fit (dest is then untouched).
int enter_and_qualify(const char* directory, char* dest, size_t cap = PATH_BUF);
// Drive number of the current directory (1 for A); 0 without drives.
int current_drive();
