/*
 * Runs the encoder and decoder over temporary streams, returns their output as byte vectors, and
 * builds repeatable test data. Some helpers use the member entry points; others drive a job step
 * by step, where the tables must be allocated before any coding. Symbol lists link the helpers:
 * code_symbols turns one into a stream, parse_stream reads one back, and expand gives the bytes it
 * stands for.
 */
#include "compeng/encode/encode_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "compeng/compeng.h"
#include "compeng/decoder.h"
#include "compeng/encoder.h"
#include "core/engine_state.h"

EncodeRun encode(const Bytes& data, int64_t size) {
    TempStream in(data);
    TempStream out;
    EncodeRun run;
    // WHOLE_SIZE is compared in 64 bits before the cast, so a small negative claim such as -5
    // still reaches the encoder as it is.
    run.result = compeng_encode_member(
        in.get(), out.get(),
        static_cast<int32_t>(size == WHOLE_SIZE ? static_cast<int64_t>(data.size()) : size),
        run_coder_settings());
    run.packed = out.contents();
    return run;
}

EncodeRun encode_with_window(const Bytes& data, int dict_bits, int* method) {
    TempStream in(data);
    TempStream out;
    COMPJOB params{in.get(), out.get(), static_cast<int32_t>(data.size()), 0, dict_bits, LH5_METHOD};
    Lh5Job job(run_coder_settings());
    job.huf_alloc_tables();
    *method = job.lz_encode_alloc(LH5_METHOD, dict_bits);
    job.lz_encode(&params);
    job.lz_encode_free();
    EXPECT_EQ(job.lz_encode_dict_bits(), 0);  // released
    EncodeRun run;
    // The job is driven directly, so the result is derived from its output_full flag.
    run.result = job.output_full ? ENCODE_NOT_SMALLER : ENCODE_OK;
    run.packed = out.contents();
    return run;
}

DecodeResult decode(const Bytes& packed, int32_t plain) {
    TempStream in(packed);
    TempStream out;
    DecodeResult r;
    r.result = compeng_decode_member(in.get(), out.get(), static_cast<int32_t>(packed.size()), plain,
                                     run_coder_settings());
    r.out = out.contents();
    return r;
}

// The old kind is saved before the body overwrites it, so nested scopes unwind to the outer
// choice.
SearchScope::SearchScope(int kind) : previous_(lz_search_kind) { lz_search_kind = kind; }
SearchScope::~SearchScope() { lz_search_kind = previous_; }
const char* search_name(int kind) {
    return kind == LZ_SEARCH_TRIE ? "trie" : kind == LZ_SEARCH_OPTIMAL ? "optimal" : "chains";
}

TestJob::TestJob() { huf_alloc_tables(); }

void TestJob::open_writer(FILE* out) {
    out_file = out;
    packed_size = 0;
    plain_size = 0x7FFFFFFF;
    output_full = 0;
}

Bytes code_symbols(const std::vector<Sym>& symbols, uint16_t queue_size) {
    TestJob job;
    TempStream out;
    EXPECT_NE(job.huf_alloc_buf(queue_size), nullptr);
    EXPECT_EQ(job.block_buf_size, queue_size);
    job.open_writer(out.get());
    job.huf_encode_start();
    for (const Sym& s : symbols) job.huf_output(s.c, s.pos);
    job.huf_encode_end();
    job.huf_free_buf();
    return out.contents();
}

std::vector<Sym> parse_stream(const Bytes& packed, int32_t plain) {
    TestJob job;
    TempStream in(packed);
    job.in_file = in.get();
    job.packed_size = static_cast<uint32_t>(packed.size());
    job.decode_fault = DECODE_OK;
    job.lz_decode_start();
    std::vector<Sym> symbols;
    int64_t covered = 0;
    while (covered < plain) {
        const uint16_t c = job.lz_decode_char();
        if (c >= LIT_SYMBOLS || job.decode_fault != DECODE_OK) {
            ADD_FAILURE() << "stream fails after " << covered << " bytes";
            break;
        }
        // Only a match carries a position; reading one after a literal would take bits of the next
        // symbol.
        const uint16_t p = c >= 256 ? job.lz_decode_pos() : 0;
        symbols.push_back({c, p});
        // Symbol 256 is a match of 3 bytes and 509 one of 256.
        covered += c >= 256 ? c - 253 : 1;
    }
    return symbols;
}

Bytes expand(const std::vector<Sym>& symbols) {
    Bytes out;
    auto at = [&out](long i) -> uint8_t { return i < 0 ? ' ' : out[static_cast<size_t>(i)]; };
    for (const Sym& s : symbols) {
        if (s.c < 256) {
            out.push_back(static_cast<uint8_t>(s.c));
            continue;
        }
        const long from = static_cast<long>(out.size()) - s.pos - 1;
        // Each byte is fetched after the one before it was appended, so a match may overlap its
        // own output: pos 0 repeats the last byte.
        for (int k = 0; k < s.c - 253; ++k) out.push_back(at(from + k));
    }
    return out;
}

std::string TestJob::capture_bits(const std::function<void()>& f) {
    TempStream out;
    open_writer(out.get());
    bits_start_output();
    f();
    // bit_count is the room left in the current byte, so it must be read before the padding goes
    // in. After 13 bits pending is 5; the seven zeros complete the second byte, and 16 - 8 + 5
    // leaves 13. With pending 0 they fill no byte and nothing is trimmed.
    const int pending = 8 - bit_count;
    bits_put(7, 0);
    bits_flush_output();
    std::string text;
    for (uint8_t b : out.contents())
        for (int i = 7; i >= 0; --i) text += ((b >> i) & 1) ? '1' : '0';
    // The padding is not the caller's.
    if (pending) text.resize(text.size() - 8 + static_cast<size_t>(pending));
    return text;
}

std::vector<Sym> fibonacci_literals() {
    std::vector<Sym> symbols;
    uint32_t a = 1, b = 1;
    // The counts run 1, 1, 2, 3 up to 4181, 10945 symbols in all. Each merged sum stays below the
    // next count but one, so the Huffman tree is a chain with its rarest letters 18 levels down.
    for (int s = 0; s < 19; ++s) {
        for (uint32_t k = 0; k < a; ++k) symbols.push_back(lit(static_cast<uint8_t>('A' + s)));
        const uint32_t next = a + b;
        a = b;
        b = next;
    }
    std::shuffle(symbols.begin(), symbols.end(), std::mt19937(5));
    return symbols;
}

Bytes random_bytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<uint8_t>(gen());
    return out;
}

Bytes text_bytes(size_t n, uint32_t seed) {
    static const char* const words[] = {"the ",      "archive ", "member ",  "of ",    "setup ",  "window ",
                                        "match ",    "block ",   "huffman ", "code\n", "length ", "a ",
                                        "position ", "tree, ",   "VEXLOR ",  "byte. "};
    std::mt19937 gen(seed);
    Bytes out;
    // The last word is cut at n, so a shorter text is a prefix of a longer one with the same seed.
    while (out.size() < n) {
        const char* w = words[gen() % (sizeof words / sizeof *words)];
        while (*w && out.size() < n) out.push_back(static_cast<uint8_t>(*w++));
    }
    return out;
}

Bytes run_bytes(size_t n, uint8_t b) { return Bytes(n, b); }
