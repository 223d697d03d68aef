/*
 * Runs the message table's cipher at run time with the ring code of maton_core.h, and offers the
 * built-in key as a terminated string.
 */
#include "core/maton.h"

#include <new>

#include "core/alloc.h"
#include "core/maton_core.h"

const char maton_key[MATON_KEY_LENGTH + 1] = {
    maton_detail::KEY[0], maton_detail::KEY[1], maton_detail::KEY[2],  maton_detail::KEY[3],
    maton_detail::KEY[4], maton_detail::KEY[5], maton_detail::KEY[6],  maton_detail::KEY[7],
    maton_detail::KEY[8], maton_detail::KEY[9], maton_detail::KEY[10], 0};

void maton_stream(uint8_t* data, size_t length, uint8_t* key, int key_length) {
    auto* ring =
        static_cast<maton_detail::Ring*>(alloc_check(new (std::nothrow) maton_detail::Ring, "maton"));
    // Each call seeds a new ring, so data enciphered in one call must be deciphered from its first
    // byte.
    maton_detail::seed(*ring, key, key_length);
    maton_detail::run(*ring, data, length);
    delete ring;
}
