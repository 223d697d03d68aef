// lh5pack: codes one file as a raw lh5 stream with the engine's encoder, for
// the interop test, which wraps the stream in an LZH archive for other tools.
//
//   lh5pack [-12] [-t | -9] INPUT OUTPUT
//
// -12 codes with the 4096-byte window the encoder falls back to when memory
// is short; -t with the trie search instead of the hash chains, -9 with the
// strongest level. The exit status is the encoder's result (0: a stream
// shorter than the input), or 9 for a usage or file error.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "compeng/compeng.h"
#include "compeng/encoder.h"
#include "osdep/file_io.h"

namespace {

constexpr int USAGE_STATUS = 9;

// The job that compeng_encode_member runs, with a chosen window.
int encode_with_window(FILE* in, FILE* out, int32_t size, int dict_bits, const CoderSettings& settings) {
    COMPJOB params{in, out, size, 0, dict_bits, LH5_METHOD};
    Lh5Job job(settings);
    job.huf_alloc_tables();
    job.lz_encode_alloc(LH5_METHOD, dict_bits);
    job.lz_encode(&params);
    const bool cut = job.output_full != 0;
    if (params.plain_size < size) return ENCODE_SHORT_INPUT;
    return size != 0 && (cut || params.packed_size >= size) ? ENCODE_NOT_SMALLER : ENCODE_OK;
}

}  // namespace

int main(int argc, char** argv) {
    int dict_bits = DICT_BITS;
    CoderSettings settings;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        if (std::strcmp(argv[arg], "-12") == 0) {
            dict_bits = 12;
        } else if (std::strcmp(argv[arg], "-t") == 0) {
            settings.lz_search_kind = LZ_SEARCH_TRIE;
        } else if (std::strcmp(argv[arg], "-9") == 0) {
            settings.lz_search_kind = LZ_SEARCH_OPTIMAL;
        } else {
            break;
        }
    }
    if (argc - arg != 2) {
        std::fprintf(stderr, "usage: lh5pack [-12] [-t | -9] INPUT OUTPUT\n");
        return USAGE_STATUS;
    }
    FILE* in = qx_fopen(argv[arg], "r");
    if (!in) {
        std::perror(argv[arg]);
        return USAGE_STATUS;
    }
    qx_fseek(in, 0, SEEK_END);
    const int64_t size = qx_ftell(in);
    qx_fseek(in, 0, SEEK_SET);
    FILE* out = qx_fopen(argv[arg + 1], "w");
    if (!out || size < 0 || size > INT32_MAX) {
        std::perror(argv[arg + 1]);
        std::fclose(in);
        if (out) std::fclose(out);
        return USAGE_STATUS;
    }
    const int result = dict_bits == DICT_BITS
                           ? compeng_encode_member(in, out, static_cast<int32_t>(size), settings)
                           : encode_with_window(in, out, static_cast<int32_t>(size), dict_bits, settings);
    std::fclose(in);
    if (std::fclose(out) != 0) return USAGE_STATUS;
    return result;
}
