// The size of a block before it is sent, counted the way the block writer
// and its code-length tables write it.
#include "compeng/block_cost.h"

#include <cstring>

#include "compeng/c_len_walk.h"
#include "compeng/encoder.h"

namespace {

// The bits huf_write_pt_len takes for these lengths.
uint32_t pt_len_bits(const uint8_t* len, int n, int nbit, int special) {
    while (n > 0 && len[n - 1] == 0) --n;
    uint32_t bits = static_cast<uint32_t>(nbit);
    int i = 0;
    while (i < n) {
        const int k = len[i++];
        bits += k < 7 ? c_len_walk::LENGTH_BITS : static_cast<uint32_t>(k - 3);
        if (i == special) {
            while (i < special + 3 && len[i] == 0) ++i;
            bits += c_len_walk::ZERO_RUN_BITS;
        }
    }
    return bits;
}

// Lengths of the code huf_make_tree builds for counts; returns the root as
// it does (below n: a single symbol or none).
template <size_t N>
int lengths_of(Lh5Job& job, const uint32_t (&count)[N], uint8_t (&len)[N]) {
    uint16_t freq[2 * N];
    uint16_t code[N];
    for (size_t i = 0; i < N; ++i) freq[i] = static_cast<uint16_t>(count[i] > 0xFFFF ? 0xFFFF : count[i]);
    return job.huf_make_tree(static_cast<int>(N), freq, len, code, false);
}

// The bits of the literal/length code with lengths c_len (two used symbols
// at least): the code-length code, the lengths through it, and the symbols
// counted in count under them.
uint64_t literal_code_bits(Lh5Job& job, const uint32_t* count, const uint8_t* c_len) {
    uint32_t t_count[LEN_SYMBOLS] = {};
    uint64_t bits = LIT_COUNT_BITS;
    c_len_walk::walk_c_len(
        c_len, [&](int s) { ++t_count[s]; }, [&](int n, int) { bits += static_cast<uint32_t>(n); });
    uint8_t t_len[LEN_SYMBOLS];
    if (lengths_of(job, t_count, t_len) >= LEN_SYMBOLS)
        bits += pt_len_bits(t_len, LEN_SYMBOLS, LEN_COUNT_BITS, LEN_SPECIAL);
    else
        bits += 2 * LEN_COUNT_BITS;
    for (int s = 0; s < LEN_SYMBOLS; ++s) bits += static_cast<uint64_t>(t_count[s]) * t_len[s];
    for (int s = 0; s < LIT_SYMBOLS; ++s) bits += static_cast<uint64_t>(count[s]) * c_len[s];
    return bits;
}

// The counts with every used one below floor raised to it; false when their
// sum would not fit the tree builder's 16-bit sums.
bool raise_to_floor(const uint32_t* count, uint32_t floor, uint16_t* freq) {
    uint32_t sum = 0;
    for (int i = 0; i < LIT_SYMBOLS; ++i) {
        const uint32_t v = count[i] && count[i] < floor ? floor : count[i];
        sum += v;
        freq[i] = static_cast<uint16_t>(v > 0xFFFF ? 0xFFFF : v);
    }
    return sum <= 0xFFFF;
}

}  // namespace

void tuned_frequencies(Lh5Job& job, const uint32_t* count, uint16_t* freq) {
    // Tried on the headers of /usr/include and two programs: higher floors
    // were never the best, and raising every count by a constant instead
    // saved less.
    static constexpr uint32_t FLOORS[] = {0, 2, 3, 4, 6, 8, 12, 16};
    static constexpr int GIVE_UP_AFTER = 2;
    uint64_t best = UINT64_MAX;
    uint32_t best_floor = 0;
    uint16_t f[2 * LIT_SYMBOLS];
    uint8_t len[LIT_SYMBOLS];
    uint16_t code[LIT_SYMBOLS];
    int worse = 0;  // floors in a row that did no better
    for (uint32_t floor : FLOORS) {
        if (!raise_to_floor(count, floor, f)) break;
        if (job.huf_make_tree(LIT_SYMBOLS, f, len, code, false) < LIT_SYMBOLS) break;  // one symbol or none
        const uint64_t bits = literal_code_bits(job, count, len);
        if (bits < best) {
            best = bits;
            best_floor = floor;
            worse = 0;
        } else if (++worse == GIVE_UP_AFTER) {
            // The bits fall and then rise again as the floor goes up.
            break;
        }
    }
    raise_to_floor(count, best_floor, freq);
}

namespace {

// The bits of the block with the literal/length code tuned or not.
uint64_t weigh_block(Lh5Job& job, const BlockCounts& counts, bool tuned) {
    uint64_t bits = 16;  // the symbol count
    uint8_t c_len[LIT_SYMBOLS];
    int root;
    if (tuned) {
        uint16_t freq[2 * LIT_SYMBOLS];
        uint16_t code[LIT_SYMBOLS];
        tuned_frequencies(job, counts.symbol, freq);
        root = job.huf_make_tree(LIT_SYMBOLS, freq, c_len, code, false);
    } else {
        root = lengths_of(job, counts.symbol, c_len);
    }
    if (root >= LIT_SYMBOLS)
        bits += literal_code_bits(job, counts.symbol, c_len);
    else
        bits += 2 * LEN_COUNT_BITS + 2 * LIT_COUNT_BITS;
    uint8_t p_len[POS_SYMBOLS];
    if (lengths_of(job, counts.position, p_len) >= POS_SYMBOLS)
        bits += pt_len_bits(p_len, POS_SYMBOLS, POS_COUNT_BITS, -1);
    else
        bits += 2 * POS_COUNT_BITS;
    for (int k = 0; k < POS_SYMBOLS; ++k)
        bits += static_cast<uint64_t>(counts.position[k]) * (p_len[k] + (k > 1 ? k - 1 : 0));
    return bits;
}

}  // namespace

void BlockCounts::clear() {
    std::memset(symbol, 0, sizeof symbol);
    std::memset(position, 0, sizeof position);
}

void BlockCounts::add(const BlockCounts& other) {
    for (int i = 0; i < LIT_SYMBOLS; ++i) symbol[i] += other.symbol[i];
    for (int i = 0; i < POS_SYMBOLS; ++i) position[i] += other.position[i];
}

uint32_t BlockCounts::symbols() const {
    uint32_t n = 0;
    for (uint32_t c : symbol) n += c;
    return n;
}

uint64_t block_bits(Lh5Job& job, const BlockCounts& counts) {
    return weigh_block(job, counts, job.tune_codes);
}

uint64_t plain_block_bits(Lh5Job& job, const BlockCounts& counts) { return weigh_block(job, counts, false); }
