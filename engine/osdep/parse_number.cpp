/*
 * Takes blanks, a sign, an optional base prefix and then digits in one forward pass, stopping at
 * the first character the base does not allow. The value is 0 both for a zero and for no number,
 * so a caller tells them apart by whether end moved from text.
 */
#include <cctype>
#include <climits>

#include "osdep/dos_dates.h"

namespace {
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // Above every base, so the NUL and punctuation end the digit loop.
    return INT_MAX;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

long parse_number(const char* text, const char** end, int base) {
    const char* p = text;
    while (is_blank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const char* digits = p;
    if (base == 0) {
        base = 10;
        if (p[0] == '0') {
            char c = p[1];
            if (c == 'x' || c == 'X') {
                base = 16;
                p += 2;
            } else if (c == 'b' || c == 'B') {
                base = 2;
                p += 2;
            } else if (c == '[') {
                const char* after = nullptr;
                long chosen = parse_number(p + 2, &after, 10);
                // 0[16]ff moves p past the bracket and gives 255; 0[99]5 keeps base 10 and stops
                // after the 0.
                if (after != p + 2 && *after == ']' && chosen >= 2 && chosen <= 36) {
                    base = static_cast<int>(chosen);
                    p = after + 1;
                }
            } else if (c >= '0' && c <= '7') {
                base = 8;
                ++p;
            }
        }
    }
    long value = 0;
    const char* q = p;
    for (int d; (d = digit_value(*q)) < base; ++q) {
        // Saturate rather than wrap: a huge number stays huge.
        if (value > (LONG_MAX - d) / base)
            value = LONG_MAX;
        else
            value = value * base + d;
    }
    // With no digit after a sign, as in "-x", end goes back to text, before the sign.
    if (q == p) {
        // A prefix without digits after it: only its "0" was a number.
        q = (p != digits && *digits == '0') ? digits + 1 : text;
        value = 0;
    }
    if (end) *end = q;
    return negative ? -value : value;
}
