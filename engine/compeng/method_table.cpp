/*
 * Turns a method number into its row of decoding routines, giving null for a number out of range
 * or an empty row.
 */
#include "compeng/method_table.h"

#include "compeng/lh5_job.h"

// Rows for methods 1 to 7; the engine codes only method 5.
const DECODE_SET DECODE_METHODS[DECODE_METHOD_COUNT] = {
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
    {&Lh5Job::lz_decode_char, &Lh5Job::lz_decode_pos, &Lh5Job::lz_decode_start},
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
};

const DECODE_SET* decode_set(int method) {
    if (method < 1 || method > DECODE_METHOD_COUNT) return nullptr;
    // Methods count from 1 and rows from 0, so method 5 takes row 4.
    const DECODE_SET* set = &DECODE_METHODS[method - 1];
    return set->decode_c ? set : nullptr;
}
