/*
 * Prints the digits of a number, then copies them with commas into the next of the static buffers.
 */
#include "core/numbers.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr int NUMBER_BUFFERS = 4;
constexpr int NUMBER_SIZE = 32;
char buffers[NUMBER_BUFFERS][NUMBER_SIZE];
unsigned calls = 0;
}  // namespace

const char* num_commas(uint32_t value) {
    char* out = buffers[calls++ % NUMBER_BUFFERS];
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(value));
    int o = 0;
    for (int i = 0; i < n; ++i) {
        // For 1234567, commas go in at i = 1 (six digits left) and i = 4 (three left), giving
        // 1,234,567.
        if (i > 0 && (n - i) % 3 == 0) out[o++] = ',';
        out[o++] = digits[i];
    }
    out[o] = '\0';
    return out;
}
