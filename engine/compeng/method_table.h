// Binding of a method number to its coding routines.
#pragma once

#include <cstdint>

struct Lh5Job;

struct DECODE_SET {
    uint16_t (Lh5Job::*decode_c)();  // next literal/length symbol
    uint16_t (Lh5Job::*decode_p)();  // next position value
    void (Lh5Job::*decode_start)();
};

struct ENCODE_SET {
    void (Lh5Job::*output)(uint16_t c, uint16_t p);
    void (Lh5Job::*encode_start)();
    void (Lh5Job::*encode_end)();
};

constexpr int DECODE_METHOD_COUNT = 7;  // methods 1 to 7; only 5 is filled
constexpr int ENCODE_METHOD_COUNT = 2;  // row 0 method 1 (empty), row 1 every other

extern const DECODE_SET DECODE_METHODS[DECODE_METHOD_COUNT];
// Defined beside the encoding entry, with the encoder's routines.
extern const ENCODE_SET ENCODE_METHODS[ENCODE_METHOD_COUNT];

// The decode set of a method, or null when the method has none.
const DECODE_SET* decode_set(int method);
