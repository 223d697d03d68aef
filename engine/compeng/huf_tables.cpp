/*
 * Obtains and releases the job's eleven Huffman tables as separate heap blocks. Freeing also nulls
 * each pointer, so it can run on a job that never allocated or has already freed.
 */
#include <cstdlib>

#include "compeng/lh5_job.h"
#include "core/alloc.h"

namespace {

template <typename T>
void table_alloc(T*& table, int entries, const char* name) {
    // The block is not cleared, and a pointer still holding a table would be overwritten and its
    // block lost. 1019 entries of uint16_t take 2038 bytes.
    table = static_cast<T*>(alloc_check(std::malloc(sizeof(T) * static_cast<size_t>(entries)), name));
}

template <typename T>
void table_free(T*& table) {
    std::free(table);
    // std::free ignores null, which makes a second pass harmless.
    table = nullptr;
}

}  // namespace

void Lh5Job::huf_alloc_tables() {
    table_alloc(p_left, NODE_ENTRIES, "p_left");
    table_alloc(p_right, NODE_ENTRIES, "p_right");
    table_alloc(p_len, LIT_SYMBOLS, "p_len");
    table_alloc(ppt_len, PT_LEN_ENTRIES, "ppt_len");
    table_alloc(c_freq, NODE_ENTRIES, "c_freq");
    table_alloc(c_table, C_TABLE_ENTRIES, "c_table");
    table_alloc(c_code, LIT_SYMBOLS, "c_code");
    table_alloc(p_freq, P_FREQ_ENTRIES, "p_freq");
    table_alloc(pttable, PT_TABLE_ENTRIES, "pttable");
    table_alloc(pt_code, PT_LEN_ENTRIES, "pt_code");
    table_alloc(t_freq, T_FREQ_ENTRIES, "t_freq");
}

void Lh5Job::huf_free_tables() {
    table_free(p_left);
    table_free(p_right);
    table_free(p_len);
    table_free(ppt_len);
    table_free(c_freq);
    table_free(c_table);
    table_free(c_code);
    table_free(p_freq);
    table_free(pttable);
    table_free(pt_code);
    table_free(t_freq);
}
