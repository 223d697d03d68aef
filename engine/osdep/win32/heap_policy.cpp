#include "osdep/heap_policy.h"

// The Windows heap keeps freed memory of its own accord.
void heap_keep_free_top(size_t) {}
