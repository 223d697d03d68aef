#include "core/alloc.h"

#include <cstdlib>

#include "core/console.h"
#include "core/output.h"
#include "core/process_exit.h"

void* eng_alloc(size_t size, const char* tag) {
    void* p = std::malloc(size ? size : 1);
    if (!p) {
        eng_printf("Not enough memory allocating %u bytes for %s.\n", static_cast<unsigned>(size), tag);
        eng_exit(1);
    }
    return p;
}

void eng_free(void* p) { std::free(p); }

void* alloc_check(void* p, const char* tag) {
    if (!p) {
        con_printf("Insufficient memory allocating for %s.\n", tag);
        eng_exit(0);
    }
    return p;
}
