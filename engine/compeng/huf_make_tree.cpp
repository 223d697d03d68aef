// Length-limited canonical Huffman codes from symbol frequencies.
#include <cstdio>

#include "compeng/lh5_job.h"

namespace {

constexpr int HEAP_ENTRIES = 512;

// Working storage of one construction; the heap holds symbol and node
// numbers, index 0 unused. The tree itself goes into the job's node arrays.
struct TreeBuilder {
    TreeBuilder(uint16_t* left, uint16_t* right) : p_left(left), p_right(right) {}

    uint16_t* p_left;
    uint16_t* p_right;
    int16_t heap[HEAP_ENTRIES];
    int heap_size = 0;
    int alphabet = 0;  // n of the current call
    uint16_t* tree_freq = nullptr;
    uint8_t* tree_len = nullptr;
    uint16_t len_count[MAX_CODE_BITS + 1] = {};
    int depth = 0;
    bool report_deep = true;

    void huf_downheap(int i);
    void huf_count_len(int node);
    void huf_make_len(int root, const uint16_t* sort);
    void huf_make_code(int n, const uint8_t* len, uint16_t* code);
};

// Sifts heap[i] down; ties keep the left child and end the sift.
void TreeBuilder::huf_downheap(int i) {
    int16_t k = heap[i];
    while (2 * i <= heap_size) {
        int j = 2 * i;
        if (j < heap_size && tree_freq[heap[j + 1]] < tree_freq[heap[j]]) ++j;
        if (tree_freq[k] <= tree_freq[heap[j]]) break;
        heap[i] = heap[j];
        i = j;
    }
    heap[i] = k;
}

void TreeBuilder::huf_count_len(int node) {
    if (node < alphabet) {
        ++len_count[depth < MAX_CODE_BITS ? depth : MAX_CODE_BITS];
        return;
    }
    ++depth;
    huf_count_len(p_left[node]);
    huf_count_len(p_right[node]);
    --depth;
}

// Gives every leaf its length; sort lists the leaves least frequent first.
void TreeBuilder::huf_make_len(int root, const uint16_t* sort) {
    for (uint16_t& c : len_count) c = 0;
    depth = 0;
    huf_count_len(root);
    uint32_t cum = 0;
    for (int i = 1; i <= MAX_CODE_BITS; ++i)
        cum += static_cast<uint32_t>(len_count[i]) << (MAX_CODE_BITS - i);
    cum &= 0xFFFF;
    if (cum != 0) {
        // Deeper than 16 levels: leaves that were cut to 16 are made room
        // for by lengthening the deepest shorter codes.
        if (report_deep) std::fputs("17", stderr);
        len_count[MAX_CODE_BITS] = static_cast<uint16_t>(len_count[MAX_CODE_BITS] - cum);
        for (; cum != 0; --cum) {
            for (int i = MAX_CODE_BITS - 1; i > 0; --i) {
                if (len_count[i] != 0) {
                    --len_count[i];
                    len_count[i + 1] = static_cast<uint16_t>(len_count[i + 1] + 2);
                    break;
                }
            }
        }
    }
    for (int i = MAX_CODE_BITS; i > 0; --i)
        for (int k = len_count[i]; k > 0; --k) tree_len[*sort++] = static_cast<uint8_t>(i);
}

void TreeBuilder::huf_make_code(int n, const uint8_t* len, uint16_t* code) {
    uint16_t start[MAX_CODE_BITS + 2] = {};
    uint16_t weight[MAX_CODE_BITS + 1] = {};
    uint16_t total = 0;
    for (int i = 1; i <= MAX_CODE_BITS; ++i) {
        start[i] = total;
        weight[i] = static_cast<uint16_t>(1u << (MAX_CODE_BITS - i));
        total = static_cast<uint16_t>(total + weight[i] * len_count[i]);
    }
    for (int i = 0; i < n; ++i) {
        code[i] = start[len[i]];
        start[len[i]] = static_cast<uint16_t>(start[len[i]] + weight[len[i]]);
    }
}

}  // namespace

int16_t Lh5Job::huf_make_tree(int n, uint16_t* freq, uint8_t* len, uint16_t* code, bool report_deep) {
    TreeBuilder b(p_left, p_right);
    b.report_deep = report_deep;
    int16_t* const heap = b.heap;
    int& heap_size = b.heap_size;
    b.alphabet = n;
    b.tree_freq = freq;
    b.tree_len = len;
    heap_size = 0;
    heap[1] = 0;
    for (int i = 0; i < n; ++i) {
        len[i] = 0;
        if (freq[i] != 0) heap[++heap_size] = static_cast<int16_t>(i);
    }
    if (heap_size < 2) {
        code[heap[1]] = 0;
        return heap[1];
    }
    for (int i = heap_size / 2; i >= 1; --i) b.huf_downheap(i);

    // code doubles as the list of leaves in the order they leave the heap.
    uint16_t* sort = code;
    int avail = n;
    int k = 0;
    do {
        int i = heap[1];
        if (i < n) *sort++ = static_cast<uint16_t>(i);
        heap[1] = heap[heap_size--];
        b.huf_downheap(1);
        int j = heap[1];
        if (j < n) *sort++ = static_cast<uint16_t>(j);
        k = avail++;
        freq[k] = static_cast<uint16_t>(freq[i] + freq[j]);
        heap[1] = static_cast<int16_t>(k);
        b.huf_downheap(1);
        p_left[k] = static_cast<uint16_t>(i);
        p_right[k] = static_cast<uint16_t>(j);
    } while (heap_size > 1);

    b.huf_make_len(k, code);
    b.huf_make_code(n, len, code);
    return static_cast<int16_t>(k);
}
