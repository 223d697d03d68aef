// The strongest level: every position's matches from long hash chains, and
// per chunk the parse of least estimated cost under the codes its own symbol
// counts give. Slower than the lazy searches by a good factor, for streams a
// few percent shorter. The stream format is the same.
#include "compeng/enc_optimal.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "compeng/encoder.h"
#include "compeng/match_length.h"

namespace {

constexpr int HASH_BITS = 15;
constexpr uint32_t HASH_SLOTS = 1u << HASH_BITS;
constexpr int CHUNK = 1 << 15;              // positions whose steps one parse decides
constexpr int LOOKAHEAD = MAX_MATCH;        // bytes past the chunk a parse looks at
constexpr uint32_t CHAIN_SLOTS = 1u << 16;  // more than the window, a chunk and the lookahead
// Tuned on the headers of /usr/include, one job per file: each of these
// buys a few tenths of a percent, and together they bring the streams below
// those of gzip -6 (bench/encode_vs_gzip.sh).
constexpr int MAX_TRIES = 512;      // candidates tried per position
constexpr int GOOD_LENGTH = 48;     // a match this long cuts the remaining tries
constexpr int MAX_CANDIDATES = 16;  // kept per position (lengths rise along the list)
constexpr int TEXT_SLACK = 4;
constexpr int PASSES = 4;  // parses per chunk after the first estimate
// Then parses under the lengths of the code the last parse's counts build:
// 0.08% smaller on /usr/include for a quarter more time.
constexpr int EXACT_PASSES = 2;
constexpr int SPAN = CHUNK + LOOKAHEAD;

// Costs in sixteenths of a bit.
constexpr uint32_t COST_UNIT = 16;
constexpr uint32_t NO_COST = 0xFFFFFFFFu;

struct Costs {
    uint32_t symbol[LIT_SYMBOLS];  // literal/length symbols
    uint32_t position[POS_SYMBOLS];

    uint32_t literal(uint8_t c) const { return symbol[c]; }
    uint32_t length(int l) const { return symbol[l + 256 - MIN_MATCH]; }
    uint32_t distance(unsigned d) const {
        const int k = position_symbol(d - 1);
        return position[k] + (k > 1 ? static_cast<uint32_t>(k - 1) * COST_UNIT : 0);
    }
};

struct Counts {
    uint32_t symbol[LIT_SYMBOLS];
    uint32_t position[POS_SYMBOLS];
    void clear() {
        std::memset(symbol, 0, sizeof symbol);
        std::memset(position, 0, sizeof position);
    }
    void literal(uint8_t c) { ++symbol[c]; }
    void match(int l, unsigned d) {
        ++symbol[l + 256 - MIN_MATCH];
        ++position[position_symbol(d - 1)];
    }
};

// The bits a symbol takes under a code built for these counts, about
// log2(total / count); a symbol not counted costs a little more than the
// rarest one, as it would lengthen the code.
template <size_t N>
void estimate(const uint32_t (&count)[N], uint32_t (&cost)[N]) {
    uint64_t total = 0;
    for (uint32_t c : count) total += c;
    const double all = static_cast<double>(total ? total : 1);
    const double unseen = COST_UNIT * (std::log2(all) + 2.0);
    for (size_t i = 0; i < N; ++i) {
        double bits = count[i] ? COST_UNIT * std::log2(all / count[i]) : unseen;
        if (bits < COST_UNIT) bits = COST_UNIT;
        if (bits > COST_UNIT * MAX_CODE_BITS * 2) bits = COST_UNIT * MAX_CODE_BITS * 2;
        cost[i] = static_cast<uint32_t>(bits);
    }
}

// The bits each symbol takes under the very code these counts build; one
// not counted costs two bits more than the longest.
template <size_t N>
void exact(Lh5Job& job, const uint32_t (&count)[N], uint32_t (&cost)[N]) {
    uint16_t freq[2 * N];
    uint8_t len[N];
    uint16_t code[N];
    for (size_t i = 0; i < N; ++i) freq[i] = static_cast<uint16_t>(count[i] > 0xFFFF ? 0xFFFF : count[i]);
    job.huf_make_tree(static_cast<int>(N), freq, len, code);
    int longest = 0;
    for (size_t i = 0; i < N; ++i)
        if (len[i] > longest) longest = len[i];
    for (size_t i = 0; i < N; ++i)
        cost[i] = COST_UNIT * static_cast<uint32_t>(len[i] ? len[i] : count[i] ? 1 : longest + 2);
}

int read_text(Lh5Job& job, uint8_t* dest, int n) {
    OptimalSearch& os = job.os;
    if (os.source_ended) return 0;
    if (static_cast<uint32_t>(n) > os.read_left) n = static_cast<int>(os.read_left);
    const int got = n > 0 ? job.job_read(dest, n, os.source) : 0;
    os.read_left -= static_cast<uint32_t>(got);
    if (got < n || os.read_left == 0) os.source_ended = true;
    os.read_total += got;
    return got;
}

inline uint32_t hash_at(const uint8_t* p) {
    const uint32_t key = p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
    return (key * 2654435761u) >> (32 - HASH_BITS);
}

// The bytes being parsed: text[D .. D + filled) at input positions
// base + D ...; steps that start before n are coded, the rest is lookahead.
struct Chunk {
    OptimalSearch& os;
    int d;          // D
    int filled;     // bytes from the chunk's first position on
    int n;          // positions whose steps this parse decides
    uint32_t base;  // input position of text[0]

    uint8_t* at(int k) const { return os.text + d + k; }
    uint32_t abs(int k) const { return base + static_cast<uint32_t>(d + k); }

    void insert(uint32_t position) {
        const uint32_t h = hash_at(os.text + (position - base));
        os.prev[position & (CHAIN_SLOTS - 1)] = os.head[h];
        os.head[h] = position + 1;
    }

    // The candidates of position k: along the chain, nearest first, each
    // one longer than the last. Returns the longest length.
    int search(int k, MatchCandidate* out, int* found) {
        *found = 0;
        int limit = filled - k;
        if (limit > MAX_MATCH) limit = MAX_MATCH;
        if (limit < MIN_MATCH) return 0;
        const uint8_t* const a = at(k);
        const uint32_t here = abs(k);
        int best = MIN_MATCH - 1;
        int tries = MAX_TRIES;
        for (uint32_t link = os.head[hash_at(a)]; link != 0 && tries > 0; --tries) {
            const uint32_t from = link - 1;
            if (from >= here) {
                // Linked while the last chunk's lookahead was searched: not
                // yet a source for this position.
                link = os.prev[from & (CHAIN_SLOTS - 1)];
                continue;
            }
            const uint32_t distance = here - from;
            if (distance > static_cast<uint32_t>(d)) break;
            const uint8_t* const b = os.text + (from - base);
            if (b[best] == a[best] && b[0] == a[0] && b[1] == a[1] && b[2] == a[2]) {
                const int len = match_length(a, b, MIN_MATCH, limit);
                if (len > best) {
                    best = len;
                    MatchCandidate c{static_cast<uint16_t>(len), static_cast<uint16_t>(distance)};
                    if (*found < MAX_CANDIDATES) {
                        out[(*found)++] = c;
                    } else {
                        out[MAX_CANDIDATES - 1] = c;  // keep the shortest ones and the longest
                    }
                    if (len >= limit) break;
                    if (len >= GOOD_LENGTH) tries >>= 2;
                }
            }
            link = os.prev[from & (CHAIN_SLOTS - 1)];
        }
        return *found ? best : 0;
    }

    // Least-cost steps over all filled bytes under costs. The lookahead
    // past n has its matches too, so the parse may end there as the input
    // asks rather than as the chunk's edge forces: otherwise every chunk
    // would end in a short step among the coded ones. Leaves the ends of the
    // steps in path, in coding order, and returns how many there are.
    int parse(const Costs& costs) {
        uint32_t* const cost = os.cost;
        cost[0] = 0;
        for (int k = 1; k <= filled; ++k) cost[k] = NO_COST;
        for (int k = 0; k < filled; ++k) {
            const uint32_t here = cost[k];
            const uint32_t lit = here + costs.literal(*at(k));
            if (lit < cost[k + 1]) {
                cost[k + 1] = lit;
                os.step_len[k + 1] = 1;
            }
            int shorter = MIN_MATCH - 1;
            for (uint32_t i = os.cand_start[k]; i < os.cand_start[k + 1]; ++i) {
                const MatchCandidate c = os.cand[i];
                const uint32_t from = here + costs.distance(c.distance);
                for (int l = shorter + 1; l <= c.length; ++l) {
                    const uint32_t total = from + costs.length(l);
                    // A tie goes to the step that starts later: the odd
                    // step that a span of equal matches needs to come out
                    // even then lies at its end, in the lookahead that the
                    // next chunk parses again, not among the coded steps.
                    if (total <= cost[k + l]) {
                        cost[k + l] = total;
                        os.step_len[k + l] = static_cast<uint16_t>(l);
                        os.step_dist[k + l] = c.distance;
                    }
                }
                shorter = c.length;
            }
        }
        int steps = 0;
        for (int k = filled; k > 0; k -= os.step_len[k]) os.path[steps++] = static_cast<uint16_t>(k);
        for (int i = 0, j = steps - 1; i < j; ++i, --j) {
            const uint16_t t = os.path[i];
            os.path[i] = os.path[j];
            os.path[j] = t;
        }
        return steps;
    }

    // The symbol counts of the steps that start in the chunk.
    void count(int steps, Counts& counts) const {
        counts.clear();
        int k = 0;
        for (int i = 0; i < steps && k < n; ++i) {
            const int end = os.path[i];
            if (os.step_len[end] == 1)
                counts.literal(*at(k));
            else
                counts.match(os.step_len[end], os.step_dist[end]);
            k = end;
        }
    }
};

}  // namespace

bool optimal_search_alloc(OptimalSearch& os, int dict_bits, uint32_t plain_bound) {
    optimal_search_free(os);
    os.dict_size = 1 << dict_bits;
    const size_t n = plain_bound < static_cast<uint32_t>(CHUNK) ? plain_bound + LOOKAHEAD : SPAN;
    os.text = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(os.dict_size) + n + TEXT_SLACK));
    os.head = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * HASH_SLOTS));
    os.prev = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * CHAIN_SLOTS));
    os.cand_start = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * (n + 1)));
    os.cand = static_cast<MatchCandidate*>(std::malloc(sizeof(MatchCandidate) * n * MAX_CANDIDATES));
    os.cost = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * (n + 1)));
    os.step_len = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * (n + 1)));
    os.step_dist = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * (n + 1)));
    os.path = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * n));
    os.span = static_cast<int>(n);
    if (os.text && os.head && os.prev && os.cand_start && os.cand && os.cost && os.step_len && os.step_dist &&
        os.path)
        return true;
    optimal_search_free(os);
    return false;
}

void optimal_search_free(OptimalSearch& os) {
    for (void* p :
         {static_cast<void*>(os.text), static_cast<void*>(os.head), static_cast<void*>(os.prev),
          static_cast<void*>(os.cand_start), static_cast<void*>(os.cand), static_cast<void*>(os.cost),
          static_cast<void*>(os.step_len), static_cast<void*>(os.step_dist), static_cast<void*>(os.path)})
        std::free(p);
    os = OptimalSearch();
}

int lz_encode_optimal(Lh5Job& job, FILE* source, uint32_t limit, const uint8_t* history, int history_size) {
    OptimalSearch& os = job.os;
    const int d = os.dict_size;
    std::memset(os.head, 0, sizeof(uint32_t) * HASH_SLOTS);
    const int span = os.span;
    std::memset(os.text, 0, static_cast<size_t>(d + span + TEXT_SLACK));
    os.source = source;
    os.read_left = limit;
    os.source_ended = false;
    os.read_total = 0;

    uint32_t base = 0;                                // input position of text[0]; the input starts at D
    uint32_t next_insert = static_cast<uint32_t>(d);  // first position not yet in the chains
    // The history stands just before the input, and its positions join the
    // chains with the first chunk's, as if they had just been coded.
    if (history_size > d) {
        history += history_size - d;
        history_size = d;
    }
    if (history_size > 0) {
        std::memcpy(os.text + d - history_size, history, static_cast<size_t>(history_size));
        next_insert -= static_cast<uint32_t>(history_size);
    }
    os.history_size = history_size > 0 ? history_size : 0;
    int filled = 0;  // bytes at text[D] and on
    Costs costs;
    Counts counts;
    MatchCandidate found[MAX_CANDIDATES];
    while (!job.output_full) {
        filled += read_text(job, os.text + d + filled, span - filled);
        if (filled == 0) break;
        // Without more input the lookahead is the end: every step is coded.
        Chunk chunk{os, d, filled, os.source_ended ? filled : (filled < CHUNK ? filled : CHUNK), base};
        // Positions that a match carried over the last chunk's end, and the
        // last two, whose bytes were not all there, join the chains now.
        for (; next_insert < chunk.abs(0); ++next_insert) chunk.insert(next_insert);

        // Matches of every position, the lookahead's too; greedy counts of
        // the chunk for the first estimate.
        counts.clear();
        int greedy_to = 0;
        int total = 0;
        for (int k = 0; k < filled; ++k) {
            os.cand_start[k] = static_cast<uint32_t>(total);
            int n = 0;
            const int longest = chunk.search(k, found, &n);
            for (int i = 0; i < n; ++i) os.cand[total++] = found[i];
            if (k >= greedy_to && k < chunk.n) {
                if (longest >= MIN_MATCH) {
                    counts.match(longest, found[n - 1].distance);
                    greedy_to = k + longest;
                } else {
                    counts.literal(*chunk.at(k));
                }
            }
            // The last chunk's lookahead linked its positions already.
            if (k + 2 < filled && chunk.abs(k) >= next_insert) {
                chunk.insert(chunk.abs(k));
                next_insert = chunk.abs(k) + 1;
            }
        }
        os.cand_start[filled] = static_cast<uint32_t>(total);

        int steps = 0;
        for (int pass = 0; pass < PASSES + EXACT_PASSES; ++pass) {
            if (pass < PASSES) {
                estimate(counts.symbol, costs.symbol);
                estimate(counts.position, costs.position);
            } else {
                exact(job, counts.symbol, costs.symbol);
                exact(job, counts.position, costs.position);
            }
            steps = chunk.parse(costs);
            chunk.count(steps, counts);
        }

        // The chunk's symbols form a block of their own: the code is then
        // built from the very counts the parse assumed.
        job.huf_close_block();
        int k = 0;
        for (int i = 0; i < steps && k < chunk.n && !job.output_full; ++i) {
            const int end = os.path[i];
            const int len = os.step_len[end];
            if (len == 1)
                job.huf_output(*chunk.at(k), 0);
            else
                job.huf_output(static_cast<uint16_t>(len + 256 - MIN_MATCH),
                               static_cast<uint16_t>(os.step_dist[end] - 1));
            k = end;
        }

        // The window's worth of history before the next chunk's first
        // position, and the bytes read past it, move to the front.
        std::memmove(os.text, os.text + k, static_cast<size_t>(d + filled - k));
        filled -= k;
        base += static_cast<uint32_t>(k);
    }
    return os.read_total;
}

int optimal_search_history(const OptimalSearch& os, uint8_t* dest) {
    // What was coded ends at text[D]: the window before it holds the input's
    // last bytes, behind the history given when the input was shorter.
    const int have = os.history_size + os.read_total;
    const int n = have < os.dict_size ? have : os.dict_size;
    if (n > 0) std::memcpy(dest, os.text + os.dict_size - n, static_cast<size_t>(n));
    return n;
}
