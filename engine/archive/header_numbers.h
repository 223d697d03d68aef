// Checked reading of the numbers in archive headers: a value that does not
// fit its field is a bad header, never a wrapped value.
#pragma once

#include <cstdint>

// Parses a signed decimal number at text (leading white space skipped) and
// advances text past it; a missing number reads as 0. False when the number
// lies outside [lo, hi].
bool take_number(const char*& text, int base, int64_t lo, int64_t hi, int64_t* out);
