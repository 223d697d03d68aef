// The strongest level: every position's matches from long hash chains, and
// per chunk the parse of least estimated cost under the codes its own symbol
// counts give. Slower than the lazy searches by a good factor, for streams a
// few percent shorter. The stream format is the same.
#include "compeng/enc_optimal.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "compeng/block_cost.h"
#include "compeng/encoder.h"
#include "compeng/match_length.h"

// Costs in sixteenths of a bit.
constexpr uint32_t COST_UNIT = 16;

// Bit costs of a parse, for the steps of one block.
struct ParseCosts {
    uint32_t symbol[LIT_SYMBOLS];  // literal/length symbols
    uint32_t position[POS_SYMBOLS];

    uint32_t literal(uint8_t c) const { return symbol[c]; }
    uint32_t length(int l) const { return symbol[l + 256 - MIN_MATCH]; }
    uint32_t distance(unsigned d) const {
        const int k = position_symbol(d - 1);
        return position[k] + (k > 1 ? static_cast<uint32_t>(k - 1) * COST_UNIT : 0);
    }
};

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
// Then parses under the lengths of the code the last parse's counts build
// (0.08% smaller on /usr/include than entropy alone).
constexpr int EXACT_PASSES = 1;
constexpr int SPAN = CHUNK + LOOKAHEAD;
// A chunk's coded steps may be cut into this many blocks at most, and
// parsed again this many times under the codes of the blocks they fall in.
// A chunk that is cut takes six parses, one that is not five: a second exact
// pass and a second round of cuts would each save under 0.01% of the
// headers-and-programs corpus for a sixth more time.
constexpr int CHUNK_BLOCKS = 64;
constexpr int SPLIT_ROUNDS = 1;
// A block that goes on past a chunk stays well inside the 16-bit symbol
// count and the queue.
constexpr uint32_t MAX_JOINED_SYMBOLS = 40000;

constexpr uint32_t NO_COST = 0xFFFFFFFFu;

struct Counts : BlockCounts {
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
    uint8_t len[N];
    code_lengths(job, static_cast<int>(N), count, len);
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
    int parse(const ParseCosts& costs) { return parse(&costs, nullptr, 1); }

    // The same, where steps that start before region_end[r] (and after the
    // region before) go by region_costs[r]; the last region reaches to the
    // end.
    int parse(const ParseCosts* region_costs, const int* region_end, int regions) {
        uint32_t* const cost = os.cost;
        cost[0] = 0;
        for (int k = 1; k <= filled; ++k) cost[k] = NO_COST;
        int r = 0;
        const ParseCosts* here_costs = region_costs;
        for (int k = 0; k < filled; ++k) {
            while (r + 1 < regions && k >= region_end[r]) here_costs = &region_costs[++r];
            const ParseCosts& costs = *here_costs;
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
        count_steps(0, coded_steps(steps), counts);
    }

    // How many of the steps start in the chunk.
    int coded_steps(int steps) const {
        int i = 0;
        for (int k = 0; i < steps && k < n; ++i) k = os.path[i];
        return i;
    }

    // Adds the symbols of steps first..last-1 to counts.
    void count_steps(int first, int last, Counts& counts) const {
        int k = first > 0 ? os.path[first - 1] : 0;
        for (int i = first; i < last; ++i) {
            const int end = os.path[i];
            if (os.step_len[end] == 1)
                counts.literal(*at(k));
            else
                counts.match(os.step_len[end], os.step_dist[end]);
            k = end;
        }
    }
};

// Where the coded steps of a chunk are cut into blocks: a cut pays where the
// symbols' statistics change enough that two codes save more than the
// second block's head costs.
struct BlockCuts {
    static constexpr int MAX_CUTS = CHUNK_BLOCKS - 1;
    static constexpr int MIN_STEPS = 256;   // fewer steps than this are never cut apart
    static constexpr int TRIES = 8;         // cut points weighed per round of the search
    static constexpr int NEAR_ENOUGH = 16;  // the search stops when its points lie this close
    int cut[MAX_CUTS];
    int count = 0;

    // Cuts steps first..last-1 where that makes them shorter, and each part
    // again. The cuts come out in order.
    void split(Lh5Job& job, const Chunk& chunk, int first, int last) {
        if (last - first < 2 * MIN_STEPS || count >= MAX_CUTS) return;
        Counts whole;
        whole.clear();
        chunk.count_steps(first, last, whole);
        // The best cut among evenly spaced points, then among points spaced
        // closer around it, until they are near enough. The points are
        // weighed under plain codes: tuning the code of every one would
        // double the level's time, for 0.03% on the corpus.
        uint64_t best = plain_block_bits(job, whole);
        int best_at = -1;
        int lo = first + MIN_STEPS;
        int hi = last - MIN_STEPS;
        for (;;) {
            const int gap = (hi - lo) / (TRIES - 1);
            int round_at = -1;
            uint64_t round_best = UINT64_MAX;
            for (int j = 0; j < TRIES; ++j) {
                const int at = j == TRIES - 1 ? hi : lo + j * gap;
                Counts left;
                left.clear();
                chunk.count_steps(first, at, left);
                Counts right = whole;
                right.subtract(left);
                const uint64_t bits = plain_block_bits(job, left) + plain_block_bits(job, right);
                if (bits < round_best) {
                    round_best = bits;
                    round_at = at;
                }
            }
            if (round_best < best) {
                best = round_best;
                best_at = round_at;
            }
            if (gap < NEAR_ENOUGH || best_at < 0) break;
            lo = best_at - gap > first + MIN_STEPS ? best_at - gap : first + MIN_STEPS;
            hi = best_at + gap < last - MIN_STEPS ? best_at + gap : last - MIN_STEPS;
        }
        if (best_at < 0) return;
        split(job, chunk, first, best_at);
        if (count < MAX_CUTS) cut[count++] = best_at;
        split(job, chunk, best_at, last);
    }
};

// Whether steps 0..last-1 of the chunk had better join the block the
// writer holds open than start one of their own.
bool joins_open_block(Lh5Job& job, const Chunk& chunk, int last) {
    if (job.block_pos == 0) return false;
    Counts open;
    for (int i = 0; i < LIT_SYMBOLS; ++i) open.symbol[i] = job.c_freq[i];
    for (int i = 0; i < POS_SYMBOLS; ++i) open.position[i] = job.p_freq[i];
    Counts first;
    first.clear();
    chunk.count_steps(0, last, first);
    Counts both = open;
    both.add(first);
    if (both.symbols() > MAX_JOINED_SYMBOLS) return false;
    return block_bits(job, both) < block_bits(job, open) + block_bits(job, first);
}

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
    os.region_costs = static_cast<ParseCosts*>(std::malloc(sizeof(ParseCosts) * CHUNK_BLOCKS));
    os.span = static_cast<int>(n);
    if (os.text && os.head && os.prev && os.cand_start && os.cand && os.cost && os.step_len && os.step_dist &&
        os.path && os.region_costs)
        return true;
    optimal_search_free(os);
    return false;
}

void optimal_search_free(OptimalSearch& os) {
    for (void* p :
         {static_cast<void*>(os.text), static_cast<void*>(os.head), static_cast<void*>(os.prev),
          static_cast<void*>(os.cand_start), static_cast<void*>(os.cand), static_cast<void*>(os.cost),
          static_cast<void*>(os.step_len), static_cast<void*>(os.step_dist), static_cast<void*>(os.path),
          static_cast<void*>(os.region_costs)})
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
    ParseCosts costs;
    Counts counts;
    MatchCandidate found[MAX_CANDIDATES];
    ParseCosts* const region_costs = os.region_costs;
    int region_end[CHUNK_BLOCKS];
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

        int coded = chunk.coded_steps(steps);
        BlockCuts cuts;
        cuts.split(job, chunk, 0, coded);
        for (int round = 0; round < SPLIT_ROUNDS && cuts.count > 0; ++round) {
            const int regions = cuts.count + 1;
            int first = 0;
            for (int r = 0; r < regions; ++r) {
                const int last = r < cuts.count ? cuts.cut[r] : coded;
                counts.clear();
                chunk.count_steps(first, last, counts);
                exact(job, counts.symbol, region_costs[r].symbol);
                exact(job, counts.position, region_costs[r].position);
                region_end[r] = last > 0 ? os.path[last - 1] : 0;
                first = last;
            }
            steps = chunk.parse(region_costs, region_end, regions);
            coded = chunk.coded_steps(steps);
            cuts.count = 0;
            cuts.split(job, chunk, 0, coded);
        }
        // The block still open from before goes on into the chunk's first
        // stretch when one code serves both better than two.
        if (!joins_open_block(job, chunk, cuts.count > 0 ? cuts.cut[0] : coded)) job.huf_close_block();
        int next_cut = 0;
        int k = 0;
        for (int i = 0; i < steps && k < chunk.n && !job.output_full; ++i) {
            if (next_cut < cuts.count && cuts.cut[next_cut] == i) {
                job.huf_close_block();
                ++next_cut;
            }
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
