/*
 * Wraps malloc and free so that running out of memory ends the run with a message. alloc_check
 * applies a similar rule to a pointer the caller obtained elsewhere.
 */
#include "core/alloc.h"

#include <cstdio>
#include <cstdlib>

#include "core/console.h"
#include "core/output.h"
#include "core/process_exit.h"

void* eng_alloc(size_t size, const char* tag) {
    // malloc(0) may return null, which would be taken for a failure, so a size of 0 asks for one
    // byte.
    void* p = std::malloc(size ? size : 1);
    if (!p) {
        abandon_if_ahead();
        char reason[256];
        std::snprintf(reason, sizeof reason, "Not enough memory allocating %u bytes for %s.",
                      static_cast<unsigned>(size), tag);
        eng_printf("%s\n", reason);
        eng_exit(1, reason);
    }
    return p;
}

void eng_free(void* p) { std::free(p); }

void* alloc_check(void* p, const char* tag) {
    if (!p) {
        abandon_if_ahead();
        char reason[256];
        std::snprintf(reason, sizeof reason, "Insufficient memory allocating for %s.", tag);
        con_printf("%s\n", reason);
        eng_exit(0, reason);
    }
    return p;
}
