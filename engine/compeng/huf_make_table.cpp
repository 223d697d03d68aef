// Decode tables from code lengths.
#include "compeng/lh5_job.h"

namespace {

void table_bad(uint16_t* table, int tablebits) {
    // Symbol 0 everywhere: any later lookup stays inside the tables.
    for (int i = 0; i < (1 << tablebits); ++i) table[i] = 0;
    compeng_error("Decompression table bad.\n", "");
}

}  // namespace

bool Lh5Job::huf_make_table(int nchar, const uint8_t* bitlen, int tablebits, uint16_t* table) {
    uint32_t count[MAX_CODE_BITS + 1] = {};
    uint32_t weight[MAX_CODE_BITS + 1] = {};
    uint32_t start[MAX_CODE_BITS + 2] = {};

    for (int i = 0; i < nchar; ++i) {
        if (bitlen[i] > MAX_CODE_BITS) {
            table_bad(table, tablebits);
            return false;
        }
        ++count[bitlen[i]];
    }
    if (count[0] == static_cast<uint32_t>(nchar)) {
        // No code: every entry leads to a node whose children are itself, so
        // that a walk down it ends without a symbol.
        for (int i = 0; i < (1 << tablebits); ++i) table[i] = static_cast<uint16_t>(nchar);
        p_left[nchar] = p_right[nchar] = static_cast<uint16_t>(nchar);
        return true;
    }
    for (int i = 1; i <= MAX_CODE_BITS; ++i) {
        weight[i] = 1u << (MAX_CODE_BITS - i);
        start[i + 1] = start[i] + weight[i] * count[i];
    }
    // The code space must be filled exactly once. Counted in 32 bits: in 16
    // bits an over-full code (four codes of length 1) wraps to a "complete"
    // total and would fill past the end of the table.
    if (start[MAX_CODE_BITS + 1] != (1u << MAX_CODE_BITS)) {
        table_bad(table, tablebits);
        return false;
    }

    const int m = MAX_CODE_BITS - tablebits;
    for (int i = 1; i <= tablebits; ++i) {
        start[i] >>= m;
        weight[i] >>= m;
    }
    const uint32_t table_size = 1u << tablebits;
    for (uint32_t j = start[tablebits + 1] >> m; j < table_size; ++j) table[j] = 0;

    int avail = nchar;
    for (int s = 0; s < nchar; ++s) {
        const int k = bitlen[s];
        if (k == 0) continue;
        const uint32_t l = start[k] + weight[k];
        if (k <= tablebits) {
            for (uint32_t e = start[k]; e < l; ++e) table[e] = static_cast<uint16_t>(s);
        } else {
            // Codes longer than the table continue as a tree whose root
            // sits in the table entry of their first tablebits bits.
            uint16_t* slot = &table[start[k] >> m];
            uint32_t i = start[k] << tablebits;
            for (int n = k - tablebits; n > 0; --n) {
                if (*slot == 0) {
                    if (avail >= NODE_ENTRIES) {  // cannot happen for a complete code
                        table_bad(table, tablebits);
                        return false;
                    }
                    p_left[avail] = p_right[avail] = 0;
                    *slot = static_cast<uint16_t>(avail++);
                }
                slot = (i & 0x8000u) ? &p_right[*slot] : &p_left[*slot];
                i <<= 1;
            }
            *slot = static_cast<uint16_t>(s);
        }
        start[k] = l;
    }
    return true;
}
