// What the encoding entry tells its caller, the smaller window, and the
// progress line.
#include <gtest/gtest.h>

#include <string>

#include "compeng/compeng.h"
#include "compeng/encode/encode_support.h"
#include "compeng/encoder.h"
#include "compeng/method_table.h"
#include "core/engine_state.h"
#include "support/recording_host.h"

namespace {

TEST(EncodeEntry, EmptyInputNeedsNoStream) {
    const EncodeRun run = encode({});
    EXPECT_EQ(run.result, ENCODE_OK);
    EXPECT_TRUE(run.packed.empty());
    EXPECT_EQ(decode(run.packed, 0).result, 0);
}

// Data that does not shrink: the writer stops at the input size and the
// caller is told to store the file instead.
TEST(EncodeEntry, IncompressibleDataIsReportedNotSmaller) {
    for (size_t n : {1u, 2u, 3u, 100u, 70000u}) {
        const EncodeRun run = encode(random_bytes(n, static_cast<uint32_t>(n)));
        EXPECT_EQ(run.result, ENCODE_NOT_SMALLER) << n;
        EXPECT_EQ(run.packed.size(), n) << n;
    }
}

TEST(EncodeEntry, InputShorterThanClaimed) {
    const Bytes data = text_bytes(1000, 1);
    const EncodeRun run = encode(data, 2000);
    EXPECT_EQ(run.result, ENCODE_SHORT_INPUT);
}

// A file that grew since its size was taken: only the claimed bytes are
// coded, so the member's sizes agree with its data.
TEST(EncodeEntry, InputLongerThanClaimedIsCodedToTheClaim) {
    const Bytes data = text_bytes(50000, 2);
    const EncodeRun run = encode(data, 20000);
    ASSERT_EQ(run.result, ENCODE_OK);
    const DecodeResult back = decode(run.packed, 20000);
    EXPECT_EQ(back.result, 0);
    EXPECT_TRUE(back.out == Bytes(data.begin(), data.begin() + 20000));
}

TEST(EncodeEntry, NegativeSizeIsRefused) {
    const EncodeRun run = encode(text_bytes(100, 3), -5);
    EXPECT_EQ(run.result, ENCODE_BAD_SIZE);
    EXPECT_TRUE(run.packed.empty());
}

// The 4096-byte window that memory shortage falls back to: its stream reads
// with the decoder's 8192-byte window, and it cannot reach copies 5000
// bytes back that the full window uses.
TEST(EncodeEntry, SmallerWindowDecodesWithTheFullOne) {
    Bytes data = random_bytes(5000, 4);
    const Bytes copy = data;
    data.insert(data.end(), copy.begin(), copy.end());
    data.insert(data.end(), copy.begin(), copy.end());
    const Bytes text = text_bytes(100000, 5);
    for (int kind : SEARCH_KINDS) {
        SCOPED_TRACE(search_name(kind));
        SearchScope search(kind);
        int method = 0;
        const EncodeRun small = encode_with_window(data, 12, &method);
        EXPECT_EQ(method, 4);
        EXPECT_EQ(small.result, ENCODE_NOT_SMALLER);  // random 5000-byte pieces, out of reach
        const EncodeRun full = encode_with_window(data, 13, &method);
        EXPECT_EQ(method, 5);
        ASSERT_EQ(full.result, ENCODE_OK);
        EXPECT_LT(full.packed.size(), data.size() / 2);

        const EncodeRun text_small = encode_with_window(text, 12, &method);
        ASSERT_EQ(text_small.result, ENCODE_OK);
        const DecodeResult back = decode(text_small.packed, static_cast<int32_t>(text.size()));
        EXPECT_EQ(back.result, 0);
        EXPECT_TRUE(back.out == text);
    }
}

struct ProgressCase {
    Bytes data;
    std::string closing;
};

TEST(EncodeEntry, ProgressLines) {
    ScriptedConsole console;
    ConsoleScope scope(&console);
    const Bytes text = text_bytes(100000, 6);
    const size_t packed = encode(text).packed.size();
    const std::string text_pct = "Compressed(" + std::to_string(packed * 100 / text.size()) + "%)";
    const ProgressCase cases[] = {
        {{}, "Compressed(100%)"},
        {random_bytes(3000, 7), "Compressed(100%)"},  // never more than 100
        {text, text_pct},
    };
    for (const ProgressCase& c : cases) {
        console.progress.clear();
        engine_state->verbose = 1;
        encode(c.data);
        engine_state->verbose = 0;
        EXPECT_NE(console.progress.find("\t- Compressing :  "), std::string::npos) << console.progress;
        EXPECT_NE(console.progress.find("\t- " + c.closing + "\n"), std::string::npos) << console.progress;
    }
    console.progress.clear();
    encode(text);
    EXPECT_EQ(console.progress, "");
}

}  // namespace
