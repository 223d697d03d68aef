// Fuzz target of a stream coded in pieces: the data is cut where the first
// input bytes say, each piece is coded on its own with the window before it,
// and the pieces are joined bit for bit; the stream must decode back to the
// data. Byte 0 says whether the data is repeated once (bit 0: long matches
// across the cuts from short inputs) and which search codes it (bit 1: the
// strongest level's, on at most a few kilobytes, for it is slow); bytes 1-3
// place up to three cuts (each a fraction of the data, 0 for none); the rest
// is the data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compeng/compeng.h"
#include "compeng/lh5.h"
#include "compeng/pieces.h"
#include "fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_engine::quiet_engine();
    constexpr size_t CONTROL = 4;
    if (size < CONTROL) return 0;
    std::vector<uint8_t> plain(data + CONTROL, data + size);
    if (data[0] & 1) plain.insert(plain.end(), data + CONTROL, data + size);
    CoderSettings settings;
    if (data[0] & 2) {
        constexpr size_t OPTIMAL_CAP = 4096;
        settings.lz_search_kind = LZ_SEARCH_OPTIMAL;
        if (plain.size() > OPTIMAL_CAP) plain.resize(OPTIMAL_CAP);
    }
    if (plain.empty()) return 0;
    std::vector<size_t> cuts{0};
    for (size_t i = 1; i < CONTROL; ++i)
        if (data[i] != 0) cuts.push_back(plain.size() * data[i] / 256);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    cuts.push_back(plain.size());

    char* joined_bytes = nullptr;
    size_t joined_size = 0;
    FILE* joined = open_memstream(&joined_bytes, &joined_size);
    if (!joined) std::abort();
    PieceJoin join(joined);
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const size_t start = cuts[i];
        const size_t length = cuts[i + 1] - start;
        if (length == 0) continue;
        const size_t history = std::min<size_t>(start, DICT_SIZE);
        FILE* in = fmemopen(plain.data() + start, length, "rb");
        char* coded_bytes = nullptr;
        size_t coded_size = 0;
        FILE* coded = open_memstream(&coded_bytes, &coded_size);
        if (!in || !coded) std::abort();
        CodedPiece piece;
        encode_piece(in, coded, static_cast<int32_t>(length), plain.data() + start - history,
                     static_cast<int>(history), settings, &piece);
        std::fclose(in);
        std::fclose(coded);
        if (piece.read != static_cast<int32_t>(length) || static_cast<size_t>(piece.bytes) != coded_size)
            std::abort();
        FILE* from = fmemopen(coded_bytes, coded_size ? coded_size : 1, "rb");
        if (!from || !join.append(from, piece)) std::abort();
        std::fclose(from);
        std::free(coded_bytes);
    }
    if (!join.finish()) std::abort();
    const int64_t stream_size = join.stream_size();
    std::fclose(joined);
    if (stream_size != static_cast<int64_t>(joined_size)) std::abort();

    FILE* in = fmemopen(joined_bytes, joined_size ? joined_size : 1, "rb");
    char* out_bytes = nullptr;
    size_t out_size = 0;
    FILE* out = open_memstream(&out_bytes, &out_size);
    const int result =
        compeng_decode_member(in, out, static_cast<int32_t>(joined_size), static_cast<int32_t>(plain.size()));
    std::fclose(in);
    std::fclose(out);
    if (result != 0 || out_size != plain.size() || std::memcmp(out_bytes, plain.data(), out_size) != 0)
        std::abort();
    std::free(out_bytes);
    std::free(joined_bytes);
    return 0;
}
