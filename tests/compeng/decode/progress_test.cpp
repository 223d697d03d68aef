// The progress display: a start line with one dot per mark to come, an "o"
// per mark as the bytes pass, a closing line; nothing at all when off.
#include <gtest/gtest.h>

#include <string>

#include "compeng/decode/decode_support.h"
#include "compeng/lh5_job.h"
#include "support/recording_host.h"

namespace {

// Deriving from Lh5Job lets a test set progress_on and call the progress methods on itself; gtest
// builds a new object for each test, so no setting carries over.
struct Progress : ::testing::Test, Lh5Job {};

// The i / 13 term shifts the pattern, since i * 7 alone would repeat every 26 bytes: i = 13 gives
// (91 + 1) % 26 = 14, an 'o'.
Bytes letters(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>('a' + (i * 7 + i / 13) % 26);
    return b;
}

// One mark stands for each started 8192 bytes: 20000 bytes take three, 8192 exactly one, and an
// empty member none, though its start and closing lines still appear.
TEST_F(Progress, DecodingShowsMarksPerWindowWhenOn) {
    struct Case {
        size_t size;
        std::string dots, marks;
    } cases[] = {
        {20000, "...", "ooo"},
        {8192, ".", "o"},
        {0, "", ""},
    };
    for (const Case& c : cases) {
        const Bytes packed = lh5_compress(letters(c.size));
        DecodeRun run = decode(packed, static_cast<int32_t>(c.size), -1, 1);
        EXPECT_EQ(run.result, 0);
        // All of it on the progress channel, none among the messages.
        EXPECT_EQ(run.progress, "\r\t- Uncompressing :  " + c.dots + "\r\t- Uncompressing :  " + c.marks +
                                    "\r\t- Uncompressed  \n")
            << c.size;
        EXPECT_EQ(run.console, "") << c.size;
    }
}

TEST_F(Progress, OffPrintsNothing) {
    const Bytes packed = lh5_compress(letters(30000));
    // At 8192 bytes a mark this size would show four, so the silence comes from the last argument,
    // 0.
    DecodeRun run = decode(packed, 30000, -1, 0);
    EXPECT_EQ(run.progress, "");
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(run.result, 0);
}

// The step is the smallest multiple of 8192 that needs no more than 64 marks. 524288 / 8192 is
// exactly 64; one byte more would need 65, so the step doubles and 33 marks remain.
TEST_F(Progress, LargeJobsUseWiderStepsAndAtMostSixtyFourMarks) {
    struct Case {
        int32_t size;
        int64_t step;
        size_t dots;
    } cases[] = {
        {524288, 8192, 64},
        {524289, 16384, 33},
        {1000000, 16384, 62},
        {2000000000, 31252480, 64},
    };
    ScriptedConsole console;
    ConsoleScope scope(&console);
    progress_on = 1;
    for (const Case& c : cases) {
        // The cases share one console, so the previous case's text has to go first.
        console.progress.clear();
        progress_start("", c.size, "Compressing");
        EXPECT_EQ(progress_step, c.step) << c.size;
        EXPECT_EQ(console.progress,
                  "\r\t- Compressing :  " + std::string(c.dots, '.') + "\r\t- Compressing :  ")
            << c.size;
    }
}

TEST_F(Progress, PercentageIsShownAtMostAsOneHundred) {
    ScriptedConsole console;
    ConsoleScope scope(&console);
    progress_on = 1;
    progress_done_pct("", "Compressed", 37);
    progress_done_pct("", "Compressed", 250);
    EXPECT_EQ(console.progress, "\r\t- Compressed(37%)\n\r\t- Compressed(100%)\n");
}

}  // namespace
