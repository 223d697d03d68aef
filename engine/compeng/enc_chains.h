// Inside the encoder: the hash-chain match search and its loop
// (enc_chain_search.cpp).
#pragma once

#include <cstdint>
#include <cstdio>

// Working memory for a window of 2^dict_bits bytes; false when short.
bool chain_search_alloc(int dict_bits);
void chain_search_free();
// Codes at most limit bytes of source through huf_output until the input
// ends or output_full is set; returns the bytes read.
int lz_encode_chains(FILE* source, uint32_t limit);
