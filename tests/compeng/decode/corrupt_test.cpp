// Corrupt and short streams: the decoder stays inside its tables, ends, never
// produces more than the member's size, and fails the member through the
// engine's error report.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <random>

#include "archive/engine_init.h"
#include "compeng/compeng.h"
#include "compeng/decode/decode_support.h"
#include "compeng/lh5.h"
#include "core/engine.h"
#include "support/recording_host.h"

namespace {

// A block header whose code-length code is the single symbol c: every
// literal/length length then costs no bits and means c.
void single_pt(BitSink& s, int c) {
    s.put(5, 0);
    s.put(5, static_cast<uint32_t>(c));
}

TEST(Corrupt, TablesThatAreNotCodesFailTheMember) {
    struct Case {
        const char* what;
        std::function<void(BitSink&)> body;  // after the 16-bit symbol count
    };
    const std::vector<Case> cases = {
        {"code-length code with one length of 1", [](BitSink& s) { s.put(5, 1), s.put(3, 1); }},
        {"code-length length of 17",
         [](BitSink& s) { s.put(5, 1), s.put(3, 7), s.put_ones(10), s.put(1, 0); }},
        {"code-length length of 20 (all ones)", [](BitSink& s) { s.put(5, 1), s.put(3, 7), s.put_ones(16); }},
        {"over-full code-length code (wraps in 16 bits)",
         [](BitSink& s) { s.put(5, 4), s.put(3, 1), s.put(3, 1), s.put(3, 1), s.put(2, 0), s.put(3, 1); }},
        {"single code-length symbol 19", [](BitSink& s) { single_pt(s, 19); }},
        {"single code-length symbol 31", [](BitSink& s) { single_pt(s, 31); }},
        {"literal/length count 511", [](BitSink& s) { single_pt(s, 3), s.put(9, 511); }},
        {"single literal/length symbol 510", [](BitSink& s) { single_pt(s, 0), s.put(9, 0), s.put(9, 510); }},
        {"single literal/length symbol 511", [](BitSink& s) { single_pt(s, 0), s.put(9, 0), s.put(9, 511); }},
        {"zero run past the end of the lengths",
         [](BitSink& s) { single_pt(s, 2), s.put(9, 510), s.put(9, 491); }},
        {"short zero runs past the end",
         [](BitSink& s) {
             single_pt(s, 1);
             s.put(9, 510);
             for (int i = 0; i < 28; ++i) s.put(4, 15);  // 28 runs of 18 = 504, then 18 more
             s.put(4, 15);
         }},
        {"literal/length lengths all zero, then a literal",
         [](BitSink& s) { single_pt(s, 0), s.put(9, 5), s.put(4, 0), s.put(4, 0); }},
        {"single literal/length length of 1", [](BitSink& s) { single_pt(s, 3), s.put(9, 1); }},
        {"single position symbol 14",
         [](BitSink& s) { single_pt(s, 0), s.put(9, 0), s.put(9, 'A'), s.put(4, 0), s.put(4, 14); }},
        {"position lengths that leave space",
         [](BitSink& s) {
             single_pt(s, 0), s.put(9, 0), s.put(9, 'A'), s.put(4, 2), s.put(3, 1), s.put(3, 2);
         }},
    };
    for (const Case& c : cases) {
        BitSink s;
        s.put(16, 100);
        c.body(s);
        s.put(32, 0xDEADBEEF);
        DecodeRun run = decode(s.finish(), 100);
        EXPECT_NE(run.result, 0) << c.what;
        EXPECT_EQ(run.error, ERR_BAD_TAR) << c.what;
        EXPECT_EQ(run.console, "qxeng: Decompression table bad: Bad tar file.\n") << c.what;
        EXPECT_NE(run.stderr_text.find("Decompression table bad."), std::string::npos) << c.what;
        EXPECT_TRUE(run.out.empty()) << c.what;
    }
}

Bytes sample(size_t size) {
    std::mt19937 rng(11);
    Bytes data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] =
            i > 50 && rng() % 3 == 0 ? data[i - 1 - rng() % 50] : static_cast<uint8_t>('a' + rng() % 20);
    return data;
}

// Whatever the cut, every byte that reaches the target is one the data
// really held: the decoder stops at the first symbol that needed a bit past
// the end, and nothing decoded from invented zero bits is written.
TEST(Corrupt, DataThatEndsEarlyFailsTheMember) {
    const Bytes data = sample(40000);
    const Bytes packed = lh5_compress(data);
    const int32_t plain = static_cast<int32_t>(data.size());
    for (size_t keep : {size_t{0}, size_t{1}, size_t{9}, packed.size() / 2, packed.size() - 1}) {
        const Bytes cut(packed.begin(), packed.begin() + static_cast<long>(keep));
        // The budget says so, or the file is shorter than the budget.
        for (int32_t budget : {static_cast<int32_t>(keep), static_cast<int32_t>(packed.size())}) {
            DecodeRun run = decode(cut, plain, budget);
            EXPECT_NE(run.result, 0) << keep << " " << budget;
            EXPECT_TRUE(run.error == ERR_UNEXPECTED_EOF || run.error == ERR_BAD_TAR) << keep;
            ASSERT_LE(run.out.size(), data.size());
            EXPECT_TRUE(std::equal(run.out.begin(), run.out.end(), data.begin())) << keep << " " << budget;
            if (keep == packed.size() - 1) {
                EXPECT_EQ(run.console, "qxeng: Compressed data ends early: Unexpected end of file.\n");
                // One byte short costs the last symbols, not the last window.
                EXPECT_GE(run.out.size(), data.size() - MAX_MATCH);
            }
        }
    }
    // The whole stream with the exact budget is sound.
    DecodeRun run = decode(packed, plain);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.out, data);
    // Asking for more than the stream holds is data ending early too.
    run = decode(packed, plain + 5000);
    EXPECT_EQ(run.error, ERR_UNEXPECTED_EOF);
    EXPECT_EQ(run.out, data) << "nothing past what the stream held";
}

TEST(Corrupt, RandomBytesNeverRunPastTheSizeOrTheTables) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 300; ++round) {
        Bytes junk(rng() % 3000);
        for (auto& b : junk) b = static_cast<uint8_t>(rng());
        // Some rounds keep a sound-looking start: a plausible symbol count.
        if (round % 3 == 0 && junk.size() > 2) junk[0] = 0, junk[1] = 0x40;
        const int32_t plain = static_cast<int32_t>(rng() % 70000);
        DecodeRun run = decode(junk, plain);
        EXPECT_LE(run.out.size(), static_cast<size_t>(plain)) << round;
        if (run.result == 0) {
            EXPECT_EQ(run.out.size(), static_cast<size_t>(plain)) << round;
        } else {
            EXPECT_TRUE(run.error == ERR_UNEXPECTED_EOF || run.error == ERR_BAD_TAR) << round;
        }
    }
}

TEST(Corrupt, NegativeSizesAreRefused) {
    ScriptedConsole console;
    ConsoleScope scope(&console);
    for (auto sizes : {std::pair<int32_t, int32_t>{-1, 10}, {10, -1}, {INT32_MIN, INT32_MIN}}) {
        engine_init();
        TempStream in(Bytes(10, 0));
        TempStream out;
        EXPECT_NE(compeng_decode_member(in.get(), out.get(), sizes.first, sizes.second), 0);
        EXPECT_EQ(engine_state->error, ERR_BAD_TAR);
        EXPECT_TRUE(out.contents().empty());
        EXPECT_EQ(std::ftell(in.get()), 0) << "nothing read";
    }
    engine_init();
}

TEST(Corrupt, TheFailureReachesTheHost) {
    engine_init();
    RecordingHost host;
    set_host(&host);
    const Bytes packed = lh5_compress(sample(3000));
    const int32_t cut = static_cast<int32_t>(packed.size()) - 1;
    TempStream in(packed);
    TempStream out;
    EXPECT_NE(compeng_decode_member(in.get(), out.get(), cut, 3000), 0);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].op, "ask");
    EXPECT_EQ(host.calls[0].caption, "QXENG ERROR");
    EXPECT_EQ(host.calls[0].text, "qxeng: Compressed data ends early: Unexpected end of file.\n");
    engine_init();
}

}  // namespace
