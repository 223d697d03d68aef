// The size of a block before it is sent, counted the way the block writer
// and its code-length tables write it.
#include "compeng/block_cost.h"

#include <algorithm>
#include <cstring>

#include "compeng/c_len_walk.h"
#include "compeng/encoder.h"

namespace {

// The bits huf_write_pt_len takes for these lengths.
uint32_t pt_len_bits(const uint8_t* len, int n, int nbit, int special) {
    uint32_t bits = 0;
    c_len_walk::walk_pt_len(len, n, nbit, special, [&](int k, int) { bits += static_cast<uint32_t>(k); });
    return bits;
}

// Literal/length code lengths for weighing: the two-queue construction over
// the used symbols sorted by count, several times faster than the tree
// builder's heap. Every Huffman code gives the symbols the same bits in all,
// so only the lengths of tied symbols may differ from huf_make_tree's (and
// with them a few bits of the head); a code deeper than 16 levels is left
// to huf_make_tree, which limits it. Returns how many symbols are used; with
// fewer than two every length is 0, as the tree builder leaves them.
int weighing_lengths(Lh5Job& job, const uint32_t* count, uint8_t* len) {
    struct Leaf {
        uint32_t count;
        uint16_t symbol;
    };
    Leaf leaf[LIT_SYMBOLS];
    int used = 0;
    for (int i = 0; i < LIT_SYMBOLS; ++i) {
        len[i] = 0;
        if (count[i]) leaf[used++] = {count[i], static_cast<uint16_t>(i)};
    }
    if (used < 2) return used;
    std::sort(leaf, leaf + used, [](const Leaf& a, const Leaf& b) {
        return a.count != b.count ? a.count < b.count : a.symbol < b.symbol;
    });
    // Nodes 0..used-1 are the leaves in that order, then the joined nodes
    // in the order they are made, which is also the order of their weights.
    uint32_t joined[LIT_SYMBOLS];
    uint16_t parent[2 * LIT_SYMBOLS];
    const int nodes = 2 * used - 1;
    int next_leaf = 0;
    int next_joined = used;
    auto weight = [&](int node) { return node < used ? leaf[node].count : joined[node - used]; };
    auto lightest = [&](int made) {
        if (next_leaf < used && (next_joined >= made || leaf[next_leaf].count <= joined[next_joined - used]))
            return next_leaf++;
        return next_joined++;
    };
    for (int made = used; made < nodes; ++made) {
        const int a = lightest(made);
        const int b = lightest(made);
        joined[made - used] = weight(a) + weight(b);
        parent[a] = parent[b] = static_cast<uint16_t>(made);
    }
    uint8_t depth[2 * LIT_SYMBOLS];
    depth[nodes - 1] = 0;
    bool too_deep = false;
    for (int node = nodes - 2; node >= 0; --node) {
        const int d = depth[parent[node]] + 1;
        too_deep = too_deep || d > MAX_CODE_BITS;
        depth[node] = static_cast<uint8_t>(d > 255 ? 255 : d);
    }
    if (too_deep) {
        code_lengths(job, LIT_SYMBOLS, count, len);
        return used;
    }
    for (int i = 0; i < used; ++i) len[leaf[i].symbol] = depth[i];
    return used;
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
    if (code_lengths(job, LEN_SYMBOLS, t_count, t_len) >= LEN_SYMBOLS)
        bits += pt_len_bits(t_len, LEN_SYMBOLS, LEN_COUNT_BITS, LEN_SPECIAL);
    else
        bits += 2 * LEN_COUNT_BITS;
    for (int s = 0; s < LEN_SYMBOLS; ++s) bits += static_cast<uint64_t>(t_count[s]) * t_len[s];
    for (int s = 0; s < LIT_SYMBOLS; ++s) bits += static_cast<uint64_t>(count[s]) * c_len[s];
    return bits;
}

// The counts with every used one below floor raised to it; false when their
// sum would not fit the tree builder's 16-bit sums.
bool raise_to_floor(const uint32_t* count, uint32_t floor, uint32_t* raised) {
    uint32_t sum = 0;
    for (int i = 0; i < LIT_SYMBOLS; ++i) {
        raised[i] = count[i] && count[i] < floor ? floor : count[i];
        sum += raised[i];
    }
    return sum <= 0xFFFF;
}

}  // namespace

void tuned_frequencies(Lh5Job& job, const uint32_t* count, uint16_t* freq) {
    // Tried on a corpus of headers and two programs: higher floors were
    // never the best, and raising every count by a constant instead saved
    // less.
    static constexpr uint32_t FLOORS[] = {0, 2, 3, 4, 6, 8, 12, 16};
    static constexpr int GIVE_UP_AFTER = 2;
    uint64_t best = UINT64_MAX;
    uint32_t best_floor = 0;
    uint32_t raised[LIT_SYMBOLS];
    uint16_t f[2 * LIT_SYMBOLS];
    uint8_t len[LIT_SYMBOLS];
    uint16_t code[LIT_SYMBOLS];
    int worse = 0;  // floors in a row that did no better
    for (uint32_t floor : FLOORS) {
        if (!raise_to_floor(count, floor, raised)) break;
        for (int i = 0; i < LIT_SYMBOLS; ++i) f[i] = static_cast<uint16_t>(raised[i]);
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
    raise_to_floor(count, best_floor, raised);
    for (int i = 0; i < LIT_SYMBOLS; ++i) freq[i] = static_cast<uint16_t>(raised[i]);
}

namespace {

// The bits of the block with the literal/length code as sent, or as the
// fast weighing builds it from the counts alone.
uint64_t weigh_block(Lh5Job& job, const BlockCounts& counts, bool as_sent) {
    uint64_t bits = 16;  // the symbol count
    uint8_t c_len[LIT_SYMBOLS];
    int root;
    if (as_sent && job.tune_codes) {
        uint16_t freq[2 * LIT_SYMBOLS];
        uint16_t code[LIT_SYMBOLS];
        tuned_frequencies(job, counts.symbol, freq);
        root = job.huf_make_tree(LIT_SYMBOLS, freq, c_len, code, false);
    } else if (as_sent) {
        root = code_lengths(job, LIT_SYMBOLS, counts.symbol, c_len);
    } else {
        root = weighing_lengths(job, counts.symbol, c_len) >= 2 ? LIT_SYMBOLS : 0;
    }
    if (root >= LIT_SYMBOLS)
        bits += literal_code_bits(job, counts.symbol, c_len);
    else
        bits += 2 * LEN_COUNT_BITS + 2 * LIT_COUNT_BITS;
    uint8_t p_len[POS_SYMBOLS];
    if (code_lengths(job, POS_SYMBOLS, counts.position, p_len) >= POS_SYMBOLS)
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

void BlockCounts::subtract(const BlockCounts& other) {
    for (int i = 0; i < LIT_SYMBOLS; ++i) symbol[i] -= other.symbol[i];
    for (int i = 0; i < POS_SYMBOLS; ++i) position[i] -= other.position[i];
}

uint32_t BlockCounts::symbols() const {
    uint32_t n = 0;
    for (uint32_t c : symbol) n += c;
    return n;
}

uint64_t block_bits(Lh5Job& job, const BlockCounts& counts) { return weigh_block(job, counts, true); }

uint64_t plain_block_bits(Lh5Job& job, const BlockCounts& counts) { return weigh_block(job, counts, false); }

int code_lengths(Lh5Job& job, int n, const uint32_t* count, uint8_t* len) {
    uint16_t freq[2 * LIT_SYMBOLS];
    uint16_t code[LIT_SYMBOLS];
    for (int i = 0; i < n; ++i) freq[i] = static_cast<uint16_t>(count[i] > 0xFFFF ? 0xFFFF : count[i]);
    return job.huf_make_tree(n, freq, len, code, false);
}
