// Inside the encoder: the state of the trie match search (match_search.cpp),
// one per job.
//
// Every position of the last window is a leaf of a trie whose internal nodes
// stand for prefixes shared by the strings below them. Node numbers:
//   0              none
//   1 .. D-1       internal nodes, taken from a free list
//   D + c          the root of the strings that begin with byte c
//   D .. 2D-1      leaves: text positions (a number in D..D+255 is a root
//                  where it is a parent and a leaf where it is a child)
// The children of a node hang in chains, one per (node, next byte), whose
// heads are hash slots from 2D upward in node_next.
#pragma once

#include <cstdint>
#include <cstdio>

struct LzSearch {
    int dict_bits = 0;
    int dict_size = 0;  // D
    int max_match = 0;
    int hash_base = 0;  // 2D: first hash slot in node_next
    int max_hash = 0;   // last hash slot

    uint8_t* lz_text = nullptr;        // [2D + max_match] window and the bytes ahead
    uint8_t* node_level = nullptr;     // [D + 256] shared prefix length; 1 for a root
    uint8_t* node_children = nullptr;  // [D + 256] child count (kept modulo 256)
    uint16_t* node_pos = nullptr;      // [D + 256] newest position below, LAZY_FLAG
    uint16_t* node_parent = nullptr;   // [2D] 0 for a leaf outside the trie
    uint16_t* node_prev = nullptr;     // [2D] previous in chain, or the hash slot
    uint16_t* node_next = nullptr;     // [max_hash + 1] next in chain, chain heads, free list

    int text_pos = 0;  // current position
    int match_len = 0;
    int match_pos = 0;
    int remaining = 0;  // bytes at and after text_pos not yet coded
    int read_total = 0;
    int free_node = 0;

    FILE* source = nullptr;
    uint32_t read_left = 0;  // bytes that may still be read from source
    bool source_ended = false;
};

// node_pos bit of a node whose ancestors still await its newest position.
constexpr uint16_t LAZY_FLAG = 0x8000;

struct Lh5Job;

// Empties the trie and reads the first window from source (at most limit
// bytes in all); then links the first position.
void lz_search_start(Lh5Job& job, FILE* source, uint32_t limit);
// Advances one byte: moves the window when due, drops the position that
// leaves it and inserts the new one, leaving its longest match in
// job.lz.match_len / job.lz.match_pos.
void lz_next_match(Lh5Job& job);
