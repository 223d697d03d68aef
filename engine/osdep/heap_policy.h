// How the C library's heap gives memory back to the system.
#pragma once

#include <cstddef>

// Free memory at the top of a heap is given back only once more than bytes
// of it are free. A worker that frees its coder's tables after each member
// and makes them anew for the next would otherwise give the pages back and
// fault them in again every time. Nothing where the heap has no such knob.
void heap_keep_free_top(size_t bytes);
