// Allocation with the engine's failure rules.
#pragma once

#include <cstddef>

// Allocates size bytes (free with eng_free). On failure prints
// "Not enough memory allocating %u bytes for %s.\n" and ends the run with
// status 1 (eng_exit).
void* eng_alloc(size_t size, const char* tag);
void eng_free(void* p);
// Returns p; a null p writes "Insufficient memory allocating for %s.\n"
// straight to the console and ends the run with status 0 (eng_exit).
void* alloc_check(void* p, const char* tag);
