// The encoder's fast match search: hash chains over the last window, with a
// limit on how many earlier occurrences are tried, and the same one-step
// lookahead as the trie's loop. It finds the longest match among the
// candidates it tries, so it may miss a longer one further back; in exchange
// it searches only where a symbol can start, not at the positions a match
// covers. The stream it makes has exactly the same format.
#include <cstdlib>
#include <cstring>

#include "compeng/enc_chains.h"
#include "compeng/encoder.h"
#include "compeng/match_length.h"

namespace {

constexpr int HASH_BITS = 14;
constexpr int HASH_SLOTS = 1 << HASH_BITS;
// Tuned on /usr/include and /usr/bin (bench/encode_vs_gzip.sh): twice the
// tries would buy a few tenths of a percent for much more time, half of them
// cost about as much size as they save time.
constexpr int MAX_CHAIN = 64;    // candidates tried per search
constexpr int GOOD_MATCH = 16;   // a match this long cuts the remaining tries to a quarter
constexpr int NICE_MATCH = 128;  // a match this long ends the search
constexpr int LAZY_LIMIT = 32;   // a match this long is sent without looking one byte ahead
constexpr int TEXT_SLACK = 2;    // the hash of the last byte reads two bytes past it

int text_size(const ChainSearch& cs) { return 2 * cs.dict_size + cs.max_match + TEXT_SLACK; }

// Reads up to n bytes at dest; the first short read ends the input.
int read_text(Lh5Job& job, uint8_t* dest, int n) {
    ChainSearch& cs = job.cs;
    if (cs.source_ended) return 0;
    if (static_cast<uint32_t>(n) > cs.read_left) n = static_cast<int>(cs.read_left);
    const int got = n > 0 ? job.job_read(dest, n, cs.source) : 0;
    cs.read_left -= static_cast<uint32_t>(got);
    if (got < n || cs.read_left == 0) cs.source_ended = true;
    cs.read_total += got;
    return got;
}

// The chain of the three bytes at p.
inline uint32_t hash_of(const uint8_t* p) {
    const uint32_t key = p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
    return (key * 2654435761u) >> (32 - HASH_BITS);
}

inline uint32_t hash_at(const ChainSearch& cs, int i) { return hash_of(cs.text + i); }

inline uint16_t pair_at(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Links the current position into its chain.
inline void insert_here(ChainSearch& cs) {
    const uint32_t h = hash_at(cs, cs.pos);
    const uint32_t at = cs.base + static_cast<uint32_t>(cs.pos);
    cs.prev[at & static_cast<uint32_t>(cs.dict_size - 1)] = cs.head[h];
    cs.head[h] = at + 1;
}

// One byte on; the window moves by D once the position reaches 2D.
inline void advance(Lh5Job& job) {
    ChainSearch& cs = job.cs;
    if (++cs.pos < 2 * cs.dict_size) return;
    const int d = cs.dict_size;
    std::memmove(cs.text, cs.text + d, static_cast<size_t>(cs.filled - d));
    cs.filled -= d;
    cs.pos -= d;
    cs.base += static_cast<uint32_t>(d);
    cs.filled += read_text(job, cs.text + cs.filled, 2 * d + cs.max_match - cs.filled);
}

// The longest match at pos among the chain's newest candidates; only a
// longer one replaces an earlier find, so ties keep the nearest source.
void search_here(ChainSearch& cs) {
    cs.match_len = 0;
    int limit = cs.filled - cs.pos;  // never past the end of the input
    if (limit > cs.max_match) limit = cs.max_match;
    if (limit < MIN_MATCH) return;
    const uint8_t* const a = cs.text + cs.pos;
    const uint32_t here = cs.base + static_cast<uint32_t>(cs.pos);
    const uint32_t reach = static_cast<uint32_t>(cs.dict_size - 1);
    int best = MIN_MATCH - 1;
    int tries = MAX_CHAIN;
    // Only a candidate that agrees on its first two bytes and on the two
    // ending at best can beat best: both pairs are compared as one load
    // each before the whole match is measured.
    const uint16_t start_pair = pair_at(a);
    uint16_t end_pair = pair_at(a + best - 1);
    for (uint32_t link = cs.head[hash_at(cs, cs.pos)]; link != 0;) {
        const uint32_t from = link - 1;
        // Older links may name positions that have left the window (and
        // whose prev slots were reused): the chain ends there.
        if (here - from > reach) break;
        const uint8_t* const b = cs.text + (from - cs.base);
        if (pair_at(b + best - 1) == end_pair && pair_at(b) == start_pair) {
            const int len = match_length(a, b, 2, limit);
            if (len > best) {
                best = len;
                cs.match_len = len;
                cs.match_from = from;
                if (len >= NICE_MATCH || len >= limit) break;
                if (len >= GOOD_MATCH) tries >>= 2;
                end_pair = pair_at(a + best - 1);
            }
        }
        if (--tries <= 0) break;
        link = cs.prev[from & reach];
    }
}

// Steps onto the next position and finds its match (none past the input).
inline void next_position(Lh5Job& job) {
    ChainSearch& cs = job.cs;
    advance(job);
    if (cs.pos < cs.filled) {
        search_here(cs);
        insert_here(cs);
    } else {
        cs.match_len = 0;
    }
}

// Steps over positions that a match covers: linked, not searched. Long
// matches (runs above all) spend most of the encoder's time here, so the
// steps up to the window's next move run on local copies: stores into the
// chains could otherwise alias the search's fields and force reloads.
inline void skip_positions(Lh5Job& job, int n) {
    ChainSearch& cs = job.cs;
    while (n > 0) {
        const int before_move = 2 * cs.dict_size - 1 - cs.pos;  // steps that do not move the window
        if (before_move <= 0) {
            advance(job);
            if (cs.pos < cs.filled) insert_here(cs);
            --n;
            continue;
        }
        const int steps = n < before_move ? n : before_move;
        const uint8_t* const text = cs.text;
        uint32_t* const head = cs.head;
        uint32_t* const prev = cs.prev;
        const uint32_t base = cs.base;
        const uint32_t reach = static_cast<uint32_t>(cs.dict_size - 1);
        const int last = cs.pos + steps;
        const int linked_end = last < cs.filled - 1 ? last : cs.filled - 1;  // positions below filled
        for (int pos = cs.pos + 1; pos <= linked_end; ++pos) {
            const uint32_t h = hash_of(text + pos);
            const uint32_t at = base + static_cast<uint32_t>(pos);
            prev[at & reach] = head[h];
            head[h] = at + 1;
        }
        cs.pos = last;
        n -= steps;
    }
}

inline void output_match(Lh5Job& job, int length, uint32_t start, uint32_t from) {
    job.huf_output(static_cast<uint16_t>(length + 256 - MIN_MATCH), static_cast<uint16_t>(start - from - 1));
}

}  // namespace

bool chain_search_alloc(ChainSearch& cs, int dict_bits) {
    chain_search_free(cs);
    cs.dict_size = 1 << dict_bits;
    cs.max_match = MAX_MATCH;
    cs.text = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(text_size(cs))));
    cs.head = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * HASH_SLOTS));
    cs.prev = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * static_cast<size_t>(cs.dict_size)));
    if (cs.text && cs.head && cs.prev) return true;
    chain_search_free(cs);
    return false;
}

void chain_search_free(ChainSearch& cs) {
    std::free(cs.text);
    std::free(cs.head);
    std::free(cs.prev);
    cs.text = nullptr;
    cs.head = nullptr;
    cs.prev = nullptr;
}

int lz_encode_chains(Lh5Job& job, FILE* source, uint32_t limit, const uint8_t* history, int history_size) {
    ChainSearch& cs = job.cs;
    std::memset(cs.head, 0, sizeof(uint32_t) * HASH_SLOTS);
    std::memset(cs.text, 0, static_cast<size_t>(text_size(cs)));
    cs.source = source;
    cs.read_left = limit;
    cs.source_ended = false;
    cs.read_total = 0;
    cs.base = 0;
    // The history is linked into the chains as if it had just been coded,
    // so that the first bytes find their matches in it, but it is not coded.
    // Only the last window of it can be reached.
    if (history_size > cs.dict_size) {
        history += history_size - cs.dict_size;
        history_size = cs.dict_size;
    }
    if (history_size < 0) history_size = 0;
    if (history_size > 0) std::memcpy(cs.text, history, static_cast<size_t>(history_size));
    cs.filled =
        history_size + read_text(job, cs.text + history_size, 2 * cs.dict_size + cs.max_match - history_size);
    // The hash of a history byte near its end reads the first input bytes,
    // which are in the text by now, as they would be without a cut.
    for (cs.pos = 0; cs.pos < history_size; ++cs.pos) insert_here(cs);
    if (cs.pos < cs.filled) {
        search_here(cs);
        insert_here(cs);
    }
    while (cs.pos < cs.filled && !job.output_full) {
        const int last_len = cs.match_len;
        const uint32_t last_from = cs.match_from;
        const uint32_t start = cs.base + static_cast<uint32_t>(cs.pos);
        if (last_len >= LAZY_LIMIT) {
            output_match(job, last_len, start, last_from);
            skip_positions(job, last_len - 1);
            next_position(job);
            continue;
        }
        next_position(job);
        if (cs.match_len > last_len || last_len < MIN_MATCH) {
            // A longer match starts one byte on: this byte goes out alone.
            job.huf_output(cs.text[cs.pos - 1], 0);
        } else {
            output_match(job, last_len, start, last_from);
            skip_positions(job, last_len - 2);
            next_position(job);
        }
    }
    return cs.read_total;
}

int chain_search_history(const ChainSearch& cs, uint8_t* dest) {
    const int n = cs.filled < cs.dict_size ? cs.filled : cs.dict_size;
    if (n > 0) std::memcpy(dest, cs.text + cs.filled - n, static_cast<size_t>(n));
    return n;
}
