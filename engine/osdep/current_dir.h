// The process's current directory, and resolving a directory to its
// qualified form without leaving the current directory changed.
#pragma once

#include <cstddef>

#include "osdep/platform.h"

// The answer of the routines below when the result does not fit in dest.
constexpr int QUALIFY_TOO_LONG = -2;

// The current directory into dest (cap bytes); 0, -1 when it cannot be
// read, QUALIFY_TOO_LONG when it does not fit.
int current_directory(char* dest, size_t cap = PATH_BUF);
// Enters directory, reads the resulting current directory into dest (cap
// bytes) and returns to where it was. 0; -1 when the directory cannot be
// entered, QUALIFY_TOO_LONG when the result does not fit (dest is untouched
// in both cases).
int enter_and_qualify(const char* directory, char* dest, size_t cap = PATH_BUF);
// Drive number of the current directory (1 for A); 0 without drives.
int current_drive();
