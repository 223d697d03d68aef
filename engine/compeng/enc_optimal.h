// Inside the encoder: the slow search and near-optimal parse of the
// strongest level (enc_optimal.cpp), one per job.
//
// The input is coded in chunks of 32768 positions. For every position of a
// chunk, and of the longest match's worth of lookahead after it, the hash
// chains give the nearest source of every match length they can reach; a
// shortest-path pass over the chunk and its lookahead then picks the
// literals and matches whose estimated bit cost is least, with costs taken
// from the symbol counts of an earlier parse of the same chunk (first as
// their entropy, last as the lengths of the code they build). The steps
// that start in the chunk are coded, so a match is never cut where a chunk
// ends, and the next chunk begins where the last of them ends. The coded
// steps are cut into blocks wherever two codes cost less than one with its
// head (block_cost.h), and parsed again under the code of the block each
// falls in; the first block goes on from the one the last chunk left open
// when that costs less.
#pragma once

#include <cstdint>
#include <cstdio>

struct ParseCosts;

// One match candidate: the nearest source of the longest match up to this
// length.
struct MatchCandidate {
    uint16_t length;
    uint16_t distance;  // 1..8192
};

struct OptimalSearch {
    int dict_size = 0;                   // D: the longest distance
    uint8_t* text = nullptr;             // [D + chunk + lookahead + slack]: history, then the chunk
    uint32_t* head = nullptr;            // [hash slots] newest position + 1, 0 = none
    uint32_t* prev = nullptr;            // [chain slots] by position: next older position + 1
    uint32_t* cand_start = nullptr;      // [chunk + lookahead + 1] first candidate of each position
    MatchCandidate* cand = nullptr;      // [(chunk + lookahead) * candidates per position]
    uint32_t* cost = nullptr;            // [chunk + lookahead + 1] least cost to reach each position
    uint16_t* step_len = nullptr;        // [same] the step that reaches it: 1 literal, or a length
    uint16_t* step_dist = nullptr;       // [same] its distance
    uint16_t* path = nullptr;            // [chunk + lookahead] ends of the chosen steps, in order
    ParseCosts* region_costs = nullptr;  // [blocks a chunk may be cut into] the costs of each
    int span = 0;                        // positions the arrays hold: chunk + lookahead, or fewer
    FILE* source = nullptr;
    uint32_t read_left = 0;
    bool source_ended = false;
    int read_total = 0;
    int history_size = 0;  // plain bytes before the input, given with it
};

struct Lh5Job;

// Working memory for a window of 2^dict_bits bytes; false when short. An
// input known to hold at most plain_bound bytes gets arrays for no more
// than those and a lookahead (a small member then costs little to set up);
// a longer one is still coded, in pieces of that size.
bool optimal_search_alloc(OptimalSearch& os, int dict_bits, uint32_t plain_bound = UINT32_MAX);
void optimal_search_free(OptimalSearch& os);
// Codes at most limit bytes of source through the job's block writer until
// the input ends or output_full is set; returns the bytes read. history is
// the window of plain bytes just before them (history_size of them, the
// window's size at most; none at the start of a member): matches may reach
// into it, as they do in a piece of a member coded in pieces.
int lz_encode_optimal(Lh5Job& job, FILE* source, uint32_t limit, const uint8_t* history = nullptr,
                      int history_size = 0);
// The window's worth of plain bytes before the end of what the last
// lz_encode_optimal coded, into dest (the window's size); returns how many.
int optimal_search_history(const OptimalSearch& os, uint8_t* dest);
