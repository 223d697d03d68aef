// Inside the encoder: the state of the hash-chain match search
// (enc_chain_search.cpp), one per job.
#pragma once

#include <cstdint>
#include <cstdio>

struct ChainSearch {
    int dict_size = 0;  // D: the longest distance is D - 1
    int max_match = 0;
    uint8_t* text = nullptr;   // [2D + max_match + slack]: the window and the bytes ahead
    uint32_t* head = nullptr;  // [hash slots] newest position + 1 per hash, 0 = none
    uint32_t* prev = nullptr;  // [D] by position modulo D: the next older position + 1
    int pos = 0;               // index in text of the current position
    int filled = 0;            // bytes of text that hold input
    uint32_t base = 0;         // input position of text[0]
    FILE* source = nullptr;
    uint32_t read_left = 0;
    bool source_ended = false;
    int read_total = 0;
    int match_len = 0;        // longest match found at pos (0: none of 3 or more)
    uint32_t match_from = 0;  // its source, as an input position
};

struct Lh5Job;

// Working memory for a window of 2^dict_bits bytes; false when short.
bool chain_search_alloc(ChainSearch& cs, int dict_bits);
void chain_search_free(ChainSearch& cs);
// Codes at most limit bytes of source through the job's huf_output until
// the input ends or output_full is set; returns the bytes read. The
// history_size bytes at history (the input just before source's, or none)
// are the window the first matches may reach back into.
int lz_encode_chains(Lh5Job& job, FILE* source, uint32_t limit, const uint8_t* history = nullptr,
                     int history_size = 0);
// After lz_encode_chains: the last window of the bytes it saw (its history
// and its input) into dest (room for dict_size bytes); returns their count.
int chain_search_history(const ChainSearch& cs, uint8_t* dest);
