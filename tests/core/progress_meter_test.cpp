/*
 * Checks the text of a progress line and the moments at which a meter draws one. The meters write
 * through record(), which appends to the shared string shown, so a test that looks at the output
 * clears it first. An hour as the first duration keeps a short run silent, while zero for both
 * lets the first advance() draw at once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/progress_meter.h"

namespace {

std::string shown;

int record(const char* text) {
    shown += text;
    return 0;
}

using std::chrono::milliseconds;

TEST(ProgressMeter, LineGivesDoneTotalPercentageAndRate) {
    // 512 of 1024 bytes is 50%, and 512 bytes in 1.0 second give 512 B/s.
    EXPECT_EQ(progress_meter_line(512, 1024, 1.0), "512 B of 1.0 KiB  50%  512 B/s");
    // Unknown total: no percentage.
    EXPECT_EQ(progress_meter_line(2048, 0, 2.0), "2.0 KiB  1.0 KiB/s");
    // Past the total, or at it, it shows 99% until the run has ended.
    EXPECT_NE(progress_meter_line(5000, 1000, 1.0).find(" 99%"), std::string::npos);
    EXPECT_NE(progress_meter_line(1000, 1000, 1.0).find(" 99%"), std::string::npos);
    // No time yet: no rate to divide by.
    EXPECT_NE(progress_meter_line(10, 100, 0.0).find("0 B/s"), std::string::npos);
}

TEST(ProgressMeter, ShortWorkShowsNothing) {
    shown.clear();
    ProgressMeter meter(record, std::chrono::hours(1), milliseconds(0));
    meter.start(100);
    meter.advance(50);
    meter.tick();
    meter.finish();
    EXPECT_EQ(shown, "");
}

TEST(ProgressMeter, LineOverwritesAndIsBlankedAtTheEnd) {
    shown.clear();
    ProgressMeter meter(record, milliseconds(0), milliseconds(0));
    meter.start(1 << 20);
    meter.advance(1 << 19);
    // 1 << 19 is half of 1 << 20, hence 512.0 KiB of 1.0 MiB. A match at position 0 also requires
    // the carriage return to come first; the rate behind it depends on timing and is left open.
    ASSERT_EQ(shown.rfind("\r512.0 KiB of 1.0 MiB  50%", 0), 0u) << shown;
    shown.clear();
    meter.finish();
    // Spaces over the whole line, then back to its start.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.front(), '\r');
    EXPECT_EQ(shown.back(), '\r');
    EXPECT_EQ(shown.find_first_not_of(" \r"), std::string::npos);
    // Finished: nothing more is drawn.
    shown.clear();
    meter.advance(10);
    EXPECT_EQ(shown, "");
}

TEST(ProgressMeter, HeldCopiesAreNotCountedCodedBytesAre) {
    ProgressMeter meter(record, std::chrono::hours(1), milliseconds(0));
    meter.start(0);
    meter.hold(true);
    // While the meter is held these 100 bytes are not added, but the 7 coded ones are; after the
    // release advance() counts again, so 7 + 3 gives 10.
    meter.advance(100);
    meter.coded(7);
    EXPECT_EQ(meter.done(), 7u);
    meter.hold(false);
    meter.advance(3);
    EXPECT_EQ(meter.done(), 10u);
    meter.finish();
}

TEST(ProgressMeter, AHeldCopyStillShowsWhatCodersCounted) {
    shown.clear();
    ProgressMeter meter(record, milliseconds(0), milliseconds(0));
    meter.start(100);
    meter.hold(true);
    std::thread coder([&] { meter.coded(60); });
    // Joining first means the 60 bytes are counted before the owner advances. The held advance()
    // draws but adds nothing, so the line reads 60 B and not 120 B.
    coder.join();
    meter.advance(60);
    EXPECT_NE(shown.find("60 B of 100 B  60%"), std::string::npos) << shown;
    meter.finish();
}

TEST(ProgressMeter, OnlyTheOwnerDraws) {
    shown.clear();
    ProgressMeter meter(record, milliseconds(0), milliseconds(0));
    meter.start(100);
    // Coded bytes from another thread only raise the count; the line appears when the thread that
    // made the meter calls tick().
    std::thread other([&] { meter.coded(40); });
    other.join();
    EXPECT_EQ(shown, "");
    EXPECT_EQ(meter.done(), 40u);
    meter.tick();
    EXPECT_NE(shown.find("40 B of 100 B  40%"), std::string::npos) << shown;
    meter.finish();
}

}  // namespace
