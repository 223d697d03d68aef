// A member coded in pieces on separate jobs and joined must be, bit for bit,
// the stream one job makes of it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "compeng/compeng.h"
#include "compeng/encode/encode_support.h"
#include "compeng/lh5.h"
#include "compeng/pieces.h"
#include "core/engine_state.h"

namespace {

// The pieces coded one by one, as workers would, from their own streams.
Bytes code_by_pieces(const Bytes& data, int64_t* stream_size) {
    const int32_t size = static_cast<int32_t>(data.size());
    TempStream out;
    PieceJoin join(out.get());
    for (int i = 0; i < piece_count(size); ++i) {
        const int32_t start = i * CODING_PIECE;
        const int32_t length = std::min<int32_t>(CODING_PIECE, size - start);
        const int history = std::min<int32_t>(start, DICT_SIZE);
        TempStream in(data);
        TempStream coded;
        std::fseek(in.get(), start, SEEK_SET);
        CodedPiece piece;
        encode_piece(in.get(), coded.get(), length, data.data() + start - history, history,
                     run_coder_settings(), &piece);
        EXPECT_EQ(piece.read, length);
        std::rewind(coded.get());
        EXPECT_TRUE(join.append(coded.get(), piece));
    }
    EXPECT_TRUE(join.finish());
    *stream_size = join.stream_size();
    return out.contents();
}

// Text and runs that repeat across the piece edges, so that matches reach
// back into the window before a piece, with stretches of noise between them.
Bytes mixed(size_t n, uint32_t seed) {
    Bytes data = text_bytes(n, seed);
    std::mt19937 rng(seed);
    for (size_t at = 1000; at + 3000 < n; at += 70000) {
        const Bytes noise = random_bytes(3000, static_cast<uint32_t>(rng()));
        std::copy(noise.begin(), noise.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return data;
}

TEST(CodingPieces, JoinedPiecesAreTheStreamOfOneJob) {
    struct Case {
        const char* what;
        Bytes data;
    };
    const Case cases[] = {
        {"one byte past a piece", mixed(CODING_PIECE + 1, 1)},
        {"three whole pieces", mixed(3 * CODING_PIECE, 2)},
        {"a run over every edge", run_bytes(2 * CODING_PIECE + 777, 'x')},
        {"text and noise", mixed(4 * CODING_PIECE + 12345, 3)},
    };
    // The default search and the strongest level piece a member alike.
    for (int kind : {LZ_SEARCH_CHAINS, LZ_SEARCH_OPTIMAL})
        for (const Case& c : cases) {
            SearchScope search(kind);
            SCOPED_TRACE(std::string(search_name(kind)) + ": " + c.what);
            const EncodeRun whole = encode(c.data);
            ASSERT_EQ(whole.result, 0);
            int64_t joined_size = 0;
            const Bytes joined = code_by_pieces(c.data, &joined_size);
            EXPECT_EQ(joined_size, static_cast<int64_t>(joined.size()));
            EXPECT_EQ(joined, whole.packed);
            const DecodeResult back = decode(joined, static_cast<int32_t>(c.data.size()));
            EXPECT_EQ(back.result, 0);
            EXPECT_EQ(back.out, c.data);
        }
}

TEST(CodingPieces, NoiseIsNotSmallerInEitherWay) {
    // One job stops at the input's size; the joined pieces reach it too, so
    // both ways store the file.
    const Bytes data = random_bytes(2 * CODING_PIECE + 5, 9);
    EXPECT_EQ(encode(data).result, ENCODE_NOT_SMALLER);
    int64_t joined_size = 0;
    code_by_pieces(data, &joined_size);
    EXPECT_GE(joined_size, static_cast<int64_t>(data.size()));
}

TEST(CodingPieces, TheTrieAloneCodesAMemberWhole) {
    CoderSettings s;
    EXPECT_FALSE(codes_in_pieces(CODING_PIECE, s));
    EXPECT_TRUE(codes_in_pieces(CODING_PIECE + 1, s));
    s.lz_search_kind = LZ_SEARCH_TRIE;
    EXPECT_FALSE(codes_in_pieces(INT32_MAX, s));
    s.lz_search_kind = LZ_SEARCH_OPTIMAL;
    EXPECT_FALSE(codes_in_pieces(CODING_PIECE, s));
    EXPECT_TRUE(codes_in_pieces(CODING_PIECE + 1, s));
    EXPECT_EQ(piece_count(CODING_PIECE + 1), 2);
    EXPECT_EQ(piece_count(2 * CODING_PIECE), 2);
    EXPECT_EQ(piece_count(INT32_MAX), 8192);
}

// Pieces of every tail length, joined, give the bits one after another.
TEST(CodingPieces, JoinShiftsEveryTailLength) {
    std::mt19937 rng(5);
    std::string expected;
    TempStream out;
    PieceJoin join(out.get());
    for (int round = 0; round < 40; ++round) {
        // Mostly a few bytes, sometimes more than the join reads at once.
        Bytes bytes(round % 10 == 9 ? 20000 + rng() % 100 : rng() % 5);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
        CodedPiece p;
        p.bytes = static_cast<int64_t>(bytes.size());
        p.tail_bits = static_cast<int>(rng() % 8);
        p.tail = static_cast<uint8_t>((rng() & 0xFF) & (0xFF00 >> p.tail_bits));
        for (uint8_t b : bytes)
            for (int k = 7; k >= 0; --k) expected += (b >> k & 1) ? '1' : '0';
        for (int k = 0; k < p.tail_bits; ++k) expected += (p.tail >> (7 - k) & 1) ? '1' : '0';
        TempStream from(bytes);
        ASSERT_TRUE(join.append(from.get(), p));
    }
    // A piece whose bytes are not all there cannot be joined.
    CodedPiece missing;
    missing.bytes = 10;
    TempStream short_source(Bytes(4, 0xAA));
    EXPECT_FALSE(join.append(short_source.get(), missing));
    ASSERT_TRUE(join.finish());
    while (expected.size() % 8 != 0) expected += '0';
    const Bytes joined = out.contents();
    std::string got;
    for (uint8_t b : joined)
        for (int k = 7; k >= 0; --k) got += (b >> k & 1) ? '1' : '0';
    EXPECT_EQ(got, expected);
}

}  // namespace
