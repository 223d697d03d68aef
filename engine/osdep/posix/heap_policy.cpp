/*
 * Sets how much free memory glibc keeps at the heap's top; elsewhere does nothing.
 */
#include "osdep/heap_policy.h"

#include <climits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void heap_keep_free_top(size_t bytes) {
#if defined(__GLIBC__) && defined(M_TRIM_THRESHOLD)
    ::mallopt(M_TRIM_THRESHOLD, bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes));
#else
    (void)bytes;
#endif
}
