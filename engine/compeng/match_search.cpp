// The encoder's trie search: a trie of every position of the last window,
// which gives the longest earlier match (up to max_match bytes) and a recent
// position of it at a cost per byte that does not grow with the number of
// earlier occurrences. Also the set-up of either search's working memory.
#include <cstdlib>
#include <cstring>

#include "compeng/enc_chains.h"
#include "compeng/enc_search.h"
#include "compeng/encoder.h"
#include "core/process_exit.h"

namespace {

constexpr int SMALLEST_DICT_BITS = 12;
constexpr int NO_MEMORY_STATUS = 207;
constexpr int ROOTS = 256;
constexpr int HASH_BITS = 15;
constexpr int HASH_SLOTS = 1 << HASH_BITS;  // 2D + HASH_SLOTS must stay below 65536

template <typename T>
bool obtain(T*& array, int entries) {
    array = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(entries)));
    return array != nullptr;
}

template <typename T>
void release(T*& array) {
    std::free(array);
    array = nullptr;
}

void release_all(Lh5Job& job) {
    LzSearch& lz = job.lz;
    release(lz.lz_text);
    release(lz.node_level);
    release(lz.node_children);
    release(lz.node_pos);
    release(lz.node_parent);
    release(lz.node_prev);
    release(lz.node_next);
    chain_search_free(job.cs);
    optimal_search_free(job.os);
    job.huf_free_buf();
}

bool obtain_all(Lh5Job& job, uint32_t plain_bound) {
    LzSearch& lz = job.lz;
    if (job.lz_search_allocated == LZ_SEARCH_CHAINS)
        return chain_search_alloc(job.cs, lz.dict_bits) && job.huf_alloc_buf() != nullptr;
    if (job.lz_search_allocated == LZ_SEARCH_OPTIMAL)
        return optimal_search_alloc(job.os, lz.dict_bits, plain_bound) && job.huf_alloc_buf(65535) != nullptr;
    const int d = lz.dict_size;
    // Every allocation is tried in turn, as the set-up always did; one
    // failure is enough to give up this window size.
    bool ok = obtain(lz.lz_text, 2 * d + lz.max_match);
    ok = obtain(lz.node_level, d + ROOTS) && ok;
    ok = obtain(lz.node_children, d + ROOTS) && ok;
    ok = obtain(lz.node_pos, d + ROOTS) && ok;
    ok = obtain(lz.node_parent, 2 * d) && ok;
    ok = obtain(lz.node_prev, 2 * d) && ok;
    ok = obtain(lz.node_next, lz.max_hash + 1) && ok;
    ok = job.huf_alloc_buf() != nullptr && ok;
    return ok;
}

void set_limits(LzSearch& lz, int dict_bits) {
    lz.dict_bits = dict_bits;
    lz.dict_size = 1 << dict_bits;
    lz.hash_base = 2 * lz.dict_size;
    lz.max_hash = lz.hash_base + HASH_SLOTS - 1;
}

// Reads up to n bytes at dest. The first short read is the end of the input:
// nothing is read after it, so the text after it can never change under the
// trie's feet.
int read_text(Lh5Job& job, uint8_t* dest, int n) {
    LzSearch& lz = job.lz;
    if (lz.source_ended) return 0;
    if (static_cast<uint32_t>(n) > lz.read_left) n = static_cast<int>(lz.read_left);
    const int got = n > 0 ? job.job_read(dest, n, lz.source) : 0;
    lz.read_left -= static_cast<uint32_t>(got);
    if (got < n || lz.read_left == 0) lz.source_ended = true;
    return got;
}

// The chain of (q, c). Spread by a multiplicative hash over more slots than
// there are nodes: chains stay short, so the walk in lz_child is short too.
// Which chain a child hangs in does not change what the search finds.
inline int hash_slot(LzSearch& lz, int q, int c) {
    const uint32_t key = (static_cast<uint32_t>(q) << 8) | static_cast<uint32_t>(c);
    return lz.hash_base + static_cast<int>((key * 2654435761u) >> (32 - HASH_BITS));
}

// q's child for byte c, or 0.
inline int lz_child(LzSearch& lz, int q, int c) {
    int r = lz.node_next[hash_slot(lz, q, c)];
    lz.node_parent[0] = static_cast<uint16_t>(q);  // sentinel: ends the chain walk
    while (lz.node_parent[r] != q) r = lz.node_next[r];
    return r;
}

inline void lz_make_child(LzSearch& lz, int q, int c, int r) {
    const int h = hash_slot(lz, q, c);
    const int t = lz.node_next[h];
    lz.node_next[h] = static_cast<uint16_t>(r);
    lz.node_next[r] = static_cast<uint16_t>(t);
    lz.node_prev[t] = static_cast<uint16_t>(r);
    lz.node_prev[r] = static_cast<uint16_t>(h);
    lz.node_parent[r] = static_cast<uint16_t>(q);
    ++lz.node_children[q];
}

// Node `fresh` takes old's place in old's chain (old's links are left alone).
inline void take_place(LzSearch& lz, int fresh, int old) {
    const int prev = lz.node_prev[old];
    const int next = lz.node_next[old];
    lz.node_prev[fresh] = static_cast<uint16_t>(prev);
    lz.node_next[prev] = static_cast<uint16_t>(fresh);
    lz.node_next[fresh] = static_cast<uint16_t>(next);
    lz.node_prev[next] = static_cast<uint16_t>(fresh);
}

inline void unlink(LzSearch& lz, int r) {
    const int prev = lz.node_prev[r];
    const int next = lz.node_next[r];
    lz.node_next[prev] = static_cast<uint16_t>(next);
    lz.node_prev[next] = static_cast<uint16_t>(prev);
}

// A new internal node above old at depth match_len, where the text at
// text_pos parts from the strings below old.
void lz_split(LzSearch& lz, int old) {
    const int fresh = lz.free_node;
    lz.free_node = lz.node_next[fresh];
    lz.node_children[fresh] = 0;
    take_place(lz, fresh, old);
    lz.node_parent[fresh] = lz.node_parent[old];
    lz.node_level[fresh] = static_cast<uint8_t>(lz.match_len);
    lz.node_pos[fresh] = static_cast<uint16_t>(lz.text_pos);
    lz_make_child(lz, fresh, lz.lz_text[lz.match_pos + lz.match_len], old);
    lz_make_child(lz, fresh, lz.lz_text[lz.text_pos + lz.match_len], lz.text_pos);
}

// Inserts text_pos and finds its longest match.
void lz_insert(LzSearch& lz) {
    const int d = lz.dict_size;
    uint8_t* const text = lz.lz_text;
    int q;
    int r;
    if (lz.match_len >= 4) {
        // The previous position matched at least 4 bytes, so this one
        // matches at least one less at the next source position: start from
        // there instead of from the root.
        --lz.match_len;
        r = (lz.match_pos + 1) | d;
        while ((q = lz.node_parent[r]) == 0) r = lz.node_next[r];  // replaced leaves lead on
        while (lz.node_level[q] >= lz.match_len) {
            r = q;
            q = lz.node_parent[q];
        }
        // The nodes above q learn of the new position only when lz_delete
        // needs it.
        int t = q;
        while (lz.node_pos[t] & LAZY_FLAG) {
            lz.node_pos[t] = static_cast<uint16_t>(lz.text_pos);
            t = lz.node_parent[t];
        }
        if (t < d) lz.node_pos[t] = static_cast<uint16_t>(lz.text_pos | LAZY_FLAG);
    } else {
        q = text[lz.text_pos] + d;
        const int c = text[lz.text_pos + 1];
        r = lz_child(lz, q, c);
        if (r == 0) {
            lz_make_child(lz, q, c, lz.text_pos);
            lz.match_len = 1;
            return;
        }
        lz.match_len = 2;
    }

    for (;;) {
        int j;
        if (r >= d) {
            j = lz.max_match;
            lz.match_pos = r;
        } else {
            j = lz.node_level[r];
            lz.match_pos = lz.node_pos[r] & ~LAZY_FLAG;
        }
        // Numbers at or past text_pos stand for positions one window back.
        if (lz.match_pos >= lz.text_pos) lz.match_pos -= d;
        const uint8_t* a = text + lz.text_pos;
        const uint8_t* b = text + lz.match_pos;
        int len = lz.match_len;
        while (len < j && a[len] == b[len]) ++len;
        lz.match_len = len;
        if (len < j) {
            lz_split(lz, r);
            return;
        }
        if (len >= lz.max_match) break;
        lz.node_pos[r] = static_cast<uint16_t>(lz.text_pos);
        q = r;
        const int c = a[len];
        r = lz_child(lz, q, c);
        if (r == 0) {
            lz_make_child(lz, q, c, lz.text_pos);
            return;
        }
        ++lz.match_len;
    }

    // A full-length match: the new leaf replaces the old one, which keeps a
    // link to it so that a later start from the old leaf finds its way on.
    take_place(lz, lz.text_pos, r);
    lz.node_parent[lz.text_pos] = static_cast<uint16_t>(q);
    lz.node_parent[r] = 0;
    lz.node_next[r] = static_cast<uint16_t>(lz.text_pos);
}

// A node position without its flag, as a position of the current text.
inline int current_pos(LzSearch& lz, int value) {
    value &= ~LAZY_FLAG;
    return value >= lz.text_pos ? value - lz.dict_size : value;
}

// Removes the leaf text_pos: the position that has just left the window.
void lz_delete(LzSearch& lz) {
    const int d = lz.dict_size;
    const int leaf = lz.text_pos;
    if (lz.node_parent[leaf] == 0) return;
    unlink(lz, leaf);
    const int r = lz.node_parent[leaf];
    lz.node_parent[leaf] = 0;
    if (r >= d) return;  // roots stay
    if (--lz.node_children[r] > 1) return;

    // r has one child left and goes. Its newest position is handed to the
    // ancestors that still wait for theirs.
    const int t = current_pos(lz, lz.node_pos[r]);
    int s = t;
    int q = lz.node_parent[r];
    int u;
    while ((u = lz.node_pos[q]) & LAZY_FLAG) {
        u = current_pos(lz, u);
        if (u > s) s = u;
        lz.node_pos[q] = static_cast<uint16_t>(s | d);
        q = lz.node_parent[q];
    }
    if (q < d) {
        u = current_pos(lz, lz.node_pos[q]);
        if (u > s) s = u;
        lz.node_pos[q] = static_cast<uint16_t>(s | d | LAZY_FLAG);
    }

    // The remaining child takes r's place.
    const int child = lz_child(lz, r, lz.lz_text[t + lz.node_level[r]]);
    unlink(lz, child);
    take_place(lz, child, r);
    lz.node_parent[child] = lz.node_parent[r];
    lz.node_parent[r] = 0;
    lz.node_next[r] = static_cast<uint16_t>(lz.free_node);
    lz.free_node = r;
}

}  // namespace

int Lh5Job::lz_encode_alloc(int method, int first_dict_bits, uint32_t plain_bound) {
    (void)method;  // every method the engine asks for codes as lh5
    lz_encode_free();
    lz_search_allocated = lz_search_kind;
    tune_codes = lz_search_allocated == LZ_SEARCH_OPTIMAL;
    lz.max_match = MAX_MATCH;
    int dict_bits = first_dict_bits > DICT_BITS ? DICT_BITS : first_dict_bits;
    for (; dict_bits >= SMALLEST_DICT_BITS; --dict_bits) {
        set_limits(lz, dict_bits);
        if (obtain_all(*this, plain_bound)) return dict_bits - 8;
        release_all(*this);
    }
    lz.dict_bits = 0;
    eng_exit(NO_MEMORY_STATUS);
}

void Lh5Job::lz_encode_free() {
    release_all(*this);
    lz.dict_bits = 0;
}

int Lh5Job::lz_encode_dict_bits() const { return block_buf ? lz.dict_bits : 0; }

void lz_search_start(Lh5Job& job, FILE* source, uint32_t limit) {
    LzSearch& lz = job.lz;
    const int d = lz.dict_size;
    for (int i = d; i < d + ROOTS; ++i) {
        lz.node_level[i] = 1;
        lz.node_pos[i] = 0;
        lz.node_children[i] = 0;
    }
    std::memset(lz.node_parent, 0, sizeof(uint16_t) * 2 * static_cast<size_t>(d));
    std::memset(lz.node_prev, 0, sizeof(uint16_t) * 2 * static_cast<size_t>(d));
    for (int i = 1; i < d; ++i) lz.node_next[i] = static_cast<uint16_t>(i + 1);
    lz.node_next[d - 1] = 0;
    lz.free_node = 1;
    for (int i = lz.hash_base; i <= lz.max_hash; ++i) lz.node_next[i] = 0;
    // The text before the first position is never a match source, but the
    // comparisons may look at it; keep it defined.
    std::memset(lz.lz_text, ' ', static_cast<size_t>(2 * d + lz.max_match));

    lz.source = source;
    lz.read_left = limit;
    lz.source_ended = false;
    lz.text_pos = d + lz.max_match;
    lz.remaining = lz.read_total = read_text(job, lz.lz_text + lz.text_pos, d);
    lz.match_len = 0;
    lz.match_pos = 0;
    lz_insert(lz);
}

void lz_next_match(Lh5Job& job) {
    LzSearch& lz = job.lz;
    const int d = lz.dict_size;
    --lz.remaining;
    if (++lz.text_pos == 2 * d) {
        // One block move per window: the last window and the bytes ahead go
        // to the front, and the next window is read behind them.
        std::memmove(lz.lz_text, lz.lz_text + d, static_cast<size_t>(d + lz.max_match));
        const int got = read_text(job, lz.lz_text + d + lz.max_match, d);
        lz.remaining += got;
        lz.read_total += got;
        lz.text_pos = d;
    }
    lz_delete(lz);
    lz_insert(lz);
}
