// How much of a member goes into the part that ends a volume: swept over
// every room near the edges where the header's numbers change length, so
// that a volume is never overrun and a member always ends with its final
// part.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/engine_init.h"
#include "archive/rirazo.h"
#include "archive/tar_file.h"
#include "archive/tar_member.h"
#include "archive/volume_write.h"
#include "core/engine_state.h"

namespace {

class FitPart : public ::testing::Test {
protected:
    void SetUp() override {
        engine_init();
        // Room is counted, not probed: a measuring archive of the RIRAZO
        // format gives the header lengths.
        format.mode = OPEN_NO_STREAM;
        format.state = STATE_WRITTEN;
        member = std::make_unique<TARMEMBER>(&format);
        std::strcpy(member->name, "dir/file.bin");
        member->level = 1;
    }
    void TearDown() override { engine_reset(); }

    // The part size of n bytes as a part of the given kind.
    int32_t size_as(int32_t kind, int32_t n) {
        const int32_t saved = member->nm1;
        member->nm1 = (member->nm1 & ~NM1_KIND_MASK) | kind;
        const int32_t size = member_part_size(member.get(), n);
        member->nm1 = saved;
        return size;
    }

    RIRAZOFILE format;
    std::unique_ptr<TARMEMBER> member;
};

TEST_F(FitPart, PartFillsTheRoomWithoutOverrunningIt) {
    struct Case {
        int32_t remaining;
        uint32_t start_from;  // 0: the member's first part, else a later one
        int32_t flags;        // the compression bit must stay
    } cases[] = {
        {1, 0, 0},   {9, 0, 0x100},          {10, 5000, 0}, {99, 0, 0},    {100, 0, 0x100},     {101, 7, 0},
        {999, 0, 0}, {1000, 0x10000, 0x100}, {1001, 0, 0},  {10000, 3, 0}, {1000000, 0, 0x100},
    };
    int checked = 0;
    for (const Case& c : cases) {
        const int32_t last_kind = c.start_from == 0 ? NM1_WHOLE : NM1_FINAL_PART;
        member->size = member->size_of_file = c.remaining + static_cast<int32_t>(c.start_from);
        member->start_from = c.start_from;
        const int32_t whole = size_as(last_kind, c.remaining);
        // Every room up to a little past the whole part, or a window around
        // the whole part and around every change of the part length's digits.
        std::vector<int32_t> rooms;
        for (int32_t r = 0; r <= 400; ++r) rooms.push_back(r);
        for (int32_t r = whole - 300; r <= whole + 3; ++r) rooms.push_back(r);
        for (int32_t edge = 10; edge < c.remaining; edge *= 10)
            for (int32_t r = size_as(NM1_CONTINUED, edge) - 4; r <= size_as(NM1_CONTINUED, edge) + 4; ++r)
                rooms.push_back(r);
        for (int32_t room : rooms) {
            if (room < 0) continue;
            format.room = room;
            member->nm1 = c.flags | last_kind;
            const int32_t fit = fit_part(&format, member.get(), c.remaining);
            const int32_t kind = member->nm1 & NM1_KIND_MASK;
            const std::string where =
                "remaining " + std::to_string(c.remaining) + ", room " + std::to_string(room);
            ++checked;
            ASSERT_EQ(member->fit, fit) << where;
            ASSERT_EQ(member->nm1 & ~NM1_KIND_MASK, c.flags) << where;
            ASSERT_GE(fit, 0) << where;
            ASSERT_LE(fit, c.remaining) << where;
            if (fit == 0) {
                // Not even a part of one byte would have fitted.
                ASSERT_GT(size_as(NM1_CONTINUED, 1), room - 2) << where;
                continue;
            }
            ASSERT_LE(member_part_size(member.get(), fit), room) << where << ": the volume is overrun";
            if (fit == c.remaining) {
                ASSERT_EQ(kind, last_kind) << where << ": the member must end with its last part";
                continue;
            }
            ASSERT_EQ(kind, NM1_CONTINUED) << where;
            // The part takes the room, give or take the two bytes that end
            // an alternation of part lengths.
            ASSERT_GT(size_as(NM1_CONTINUED, fit + 3), room) << where << ": fit " << fit;
        }
    }
    EXPECT_GT(checked, 5000);
}

TEST_F(FitPart, MillionBytesIntoFourHundredThousandOfRoom) {
    member->size = member->size_of_file = 1000000;
    member->nm1 = NM1_WHOLE;
    format.room = 400000;
    const int32_t fit = fit_part(&format, member.get(), 1000000);
    EXPECT_EQ(member->nm1, NM1_CONTINUED);
    // The part holds the room less its header and trailer, exactly.
    EXPECT_EQ(member_part_size(member.get(), fit), 400000);
    EXPECT_EQ(fit,
              400000 - (40 + 12 + static_cast<int32_t>(std::strlen("1 0 7 399930 1000000 0 0 0 0"))) - 14);
}

TEST_F(FitPart, LastPartOneDigitTooLongLeavesOneByteForTheNextVolume) {
    // Whole, the part's kind is "13"; continued it is "7", one digit
    // shorter. With exactly the room of the continued form the member
    // cannot end here and must not pretend to: one byte goes on.
    member->size = member->size_of_file = 500;
    member->nm1 = NM1_WHOLE;
    format.room = size_as(NM1_CONTINUED, 500);
    ASSERT_EQ(size_as(NM1_WHOLE, 500), format.room + 1);
    EXPECT_EQ(fit_part(&format, member.get(), 500), 499);
    EXPECT_EQ(member->nm1, NM1_CONTINUED);
    format.room += 1;
    member->nm1 = NM1_WHOLE;
    EXPECT_EQ(fit_part(&format, member.get(), 500), 500);
    EXPECT_EQ(member->nm1, NM1_WHOLE);
}

}  // namespace
