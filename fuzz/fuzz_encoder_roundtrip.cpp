// Fuzz target of the lh5 encoder: whatever it codes must decode back to the
// same bytes. The first input byte chooses the window (bit 0: the 4096-byte
// window of a memory shortage), whether the data is repeated once, so that
// long matches and window moves are reached from short inputs (bit 1), and
// the match search (bits 2-3: 1 the trie, 2 the strongest level with its
// parse of least cost, else the hash chains); the rest is the data. A stream that would not be smaller must stop at
// exactly the input's size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compeng/compeng.h"
#include "compeng/encoder.h"
#include "core/engine.h"
#include "fuzz_engine.h"

namespace {

constexpr size_t OPTIMAL_CAP = 256;

// Codes plain with the chosen window; returns the stream and whether it was cut.
std::vector<uint8_t> encode(const std::vector<uint8_t>& plain, int dict_bits, int kind, bool* cut) {
    FILE* in = fmemopen(const_cast<uint8_t*>(plain.data()), plain.empty() ? 1 : plain.size(), "rb");
    char* buf = nullptr;
    size_t len = 0;
    FILE* out = open_memstream(&buf, &len);
    if (!in || !out) std::abort();
    COMPJOB job{in, out, static_cast<int32_t>(plain.size()), 0, dict_bits, LH5_METHOD};
    {
        CoderSettings settings;
        settings.lz_search_kind = kind;
        Lh5Job coder(settings);
        coder.huf_alloc_tables();
        coder.lz_encode_alloc(LH5_METHOD, dict_bits, static_cast<uint32_t>(plain.size()));
        coder.lz_encode(&job);
        *cut = coder.output_full != 0;
    }
    std::fclose(in);
    std::fclose(out);
    if (static_cast<size_t>(job.plain_size) != plain.size() || static_cast<size_t>(job.packed_size) != len)
        std::abort();
    std::vector<uint8_t> packed(buf, buf + len);
    std::free(buf);
    return packed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_engine::quiet_engine();
    if (size < 1) return 0;
    const int dict_bits = (data[0] & 1) ? 12 : DICT_BITS;
    const int search = (data[0] >> 2) & 3;
    const int kind = search == 1 ? LZ_SEARCH_TRIE : search == 2 ? LZ_SEARCH_OPTIMAL : LZ_SEARCH_CHAINS;
    std::vector<uint8_t> plain(data + 1, data + size);
    if (data[0] & 2) plain.insert(plain.end(), data + 1, data + size);
    // The strongest level weighs every length of every match at every
    // position, several times over: on a long input one run takes as long
    // as hundreds of the others, and a shorter one reaches its branches too.
    if (kind == LZ_SEARCH_OPTIMAL && plain.size() > OPTIMAL_CAP) plain.resize(OPTIMAL_CAP);

    bool cut = false;
    const std::vector<uint8_t> packed = encode(plain, dict_bits, kind, &cut);
    if (cut || packed.size() >= plain.size()) {
        if (packed.size() != plain.size()) std::abort();
        return 0;
    }
    FILE* in = fmemopen(const_cast<uint8_t*>(packed.data()), packed.empty() ? 1 : packed.size(), "rb");
    char* buf = nullptr;
    size_t len = 0;
    FILE* out = open_memstream(&buf, &len);
    const int result = compeng_decode_member(in, out, static_cast<int32_t>(packed.size()),
                                             static_cast<int32_t>(plain.size()));
    std::fclose(in);
    std::fclose(out);
    if (result != 0 || len != plain.size() || (len && std::memcmp(buf, plain.data(), len) != 0)) std::abort();
    std::free(buf);
    return 0;
}
