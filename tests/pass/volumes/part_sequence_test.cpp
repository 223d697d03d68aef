// Which parts of split members extraction writes, met in a given order.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/tar_member.h"
#include "pass/part_sequence.h"
#include "support/recording_host.h"
#include "volume_scratch.h"

namespace {

struct Step {
    const char* path;
    int32_t nm1;
    uint32_t start_from;
    int32_t size;
    bool written;  // how the caller fares with a part it may write
    PartCheck expected;
    bool incomplete;  // the member before is reported as cut off
};

class PartSequence : public VolumeScratch {
protected:
    void run(const std::vector<Step>& steps) {
        ScriptedConsole console;  // the reports are not this test's business
        ConsoleScope scope(&console);
        in_transit = InTransit{};
        int i = 0;
        for (const Step& s : steps) {
            TARMEMBER m;
            m.nm1 = s.nm1;
            m.start_from = s.start_from;
            m.size = s.size;
            bool incomplete = false;
            const PartCheck got = check_part(&m, s.path, &incomplete);
            EXPECT_EQ(static_cast<int>(got), static_cast<int>(s.expected)) << "step " << i;
            EXPECT_EQ(incomplete, s.incomplete) << "step " << i;
            if (got != PartCheck::Refuse) note_part(&m, s.path, got == PartCheck::Extract && s.written);
            ++i;
        }
    }
    static constexpr int32_t Z = NM1_COMPRESSED;
};

TEST_F(PartSequence, PartsInTheirOrderAreWritten) {
    run({{"a", NM1_WHOLE, 0, 10, true, PartCheck::Extract, false},
         {"b", NM1_CONTINUED, 0, 100, true, PartCheck::Extract, false},
         {"b", NM1_CONTINUED, 100, 50, true, PartCheck::Extract, false},
         {"b", NM1_FINAL_PART, 150, 5, true, PartCheck::Extract, false},
         {"c", Z | NM1_CONTINUED, 0, 30, true, PartCheck::Extract, false},
         {"c", Z | NM1_FINAL_PART, 30, 3, true, PartCheck::Extract, false}});
}

TEST_F(PartSequence, PartsOfAMemberPassedOverArePassedOverAll) {
    run({{"b", NM1_CONTINUED, 0, 100, false, PartCheck::Extract, false},
         {"b", NM1_CONTINUED, 100, 50, true, PartCheck::Skip, false},
         {"b", NM1_FINAL_PART, 150, 5, true, PartCheck::Skip, false},
         {"d", NM1_WHOLE, 0, 1, true, PartCheck::Extract, false}});
}

TEST_F(PartSequence, PartOutOfItsPlaceIsRefused) {
    run({// a later part first, for a file that is not there
         {"b", NM1_FINAL_PART, 150, 5, true, PartCheck::Refuse, false},
         // a gap in the offsets, the earlier member then reported cut off
         {"c", NM1_CONTINUED, 0, 100, true, PartCheck::Extract, false},
         {"c", NM1_FINAL_PART, 101, 5, true, PartCheck::Refuse, true},
         // another member's part while one is in transit
         {"e", Z | NM1_CONTINUED, 0, 100, true, PartCheck::Extract, false},
         {"f", Z | NM1_FINAL_PART, 100, 5, true, PartCheck::Refuse, true},
         // a new member while one is in transit
         {"g", NM1_CONTINUED, 0, 100, true, PartCheck::Extract, false},
         {"h", NM1_WHOLE, 0, 5, true, PartCheck::Extract, true}});
}

TEST_F(PartSequence, StoredPartMayFinishAFileBegunEarlier) {
    file("begun", std::string(100, 'b'));
    file("short", std::string(99, 's'));
    run({{"begun", NM1_FINAL_PART, 100, 5, true, PartCheck::Extract, false},
         {"short", NM1_FINAL_PART, 100, 5, true, PartCheck::Refuse, false},
         // compressed parts are only ever collected within one run
         {"begun", Z | NM1_FINAL_PART, 100, 5, true, PartCheck::Refuse, false}});
}

}  // namespace
