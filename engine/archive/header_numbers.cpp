/*
 * Converts with strtoll; overflow or a value out of bounds gives false and stores 0, and text
 * advances either way.
 */
#include "archive/header_numbers.h"

#include <cerrno>
#include <cstdlib>

bool take_number(const char*& text, int base, int64_t lo, int64_t hi, int64_t* out) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, base);
    if (end == text) v = 0;  // nothing to convert: reads as 0
    bool ok = errno != ERANGE && v >= lo && v <= hi;
    text = end;
    *out = ok ? static_cast<int64_t>(v) : 0;
    return ok;
}
