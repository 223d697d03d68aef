// Writing a member over volumes when each new volume is a disk to be put in:
// the question for it, and what giving up there leaves.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "archive/archive_ops.h"
#include "archive/tar_file.h"
#include "archive/tar_member.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "pass/pass_ctx.h"
#include "pass/write_member.h"
#include "stream/member_records.h"
#include "support/recording_host.h"
#include "volume_scratch.h"

namespace {

class WriteVolumes : public VolumeScratch {
protected:
    void SetUp() override {
        VolumeScratch::SetUp();
        set_host(&host);
        no_bell = 1;
        engine_state->go_on = 1;
        engine_state->new_kind = VARIANT_RIRAZO;
        volume_limit = 1000;
        current_volume = 2;  // as the volume loop leaves it after the first
        first_volume_flag = 0;
        file("data.bin", std::string(2500, 'd'));
        gtar_tp = taropen("set.rz", static_cast<int32_t>(FLAGS), VARIANT_RIRAZO);
        ASSERT_NE(gtar_tp, nullptr);
        member.reset(new_member(gtar_tp, MEMBER_PLAIN));
        std::snprintf(member->name, sizeof member->name, "data.bin");
        member->size = member->size_of_file = 2500;
    }
    void TearDown() override {
        if (gtar_tp) tar_close(gtar_tp);
        gtar_tp = nullptr;
        member.reset();
        VolumeScratch::TearDown();
    }
    int disk_questions() const {
        int n = 0;
        for (const HostCall& c : host.calls) n += c.op == "ask" && c.text.rfind("Insert disk for ", 0) == 0;
        return n;
    }

    static constexpr uint32_t FLAGS = PASS_CREATE | PASS_ADD | PASS_NO_ASK;
    RecordingHost host;
    std::unique_ptr<TARMEMBER> member;
};

TEST_F(WriteVolumes, EachNewDiskIsAskedFor) {
    host.answers = {'\0', '\0'};
    ASSERT_EQ(write_member(member.get(), "set.rz", FLAGS, nullptr), 1);
    EXPECT_EQ(disk_questions(), 2);
    ASSERT_NE(gtar_tp, nullptr);
    EXPECT_STREQ(gtar_tp->path, "set03.rz");
}

TEST_F(WriteVolumes, GivingUpAtTheDiskQuestionEndsInError) {
    host.answers = {'.'};
    EXPECT_EQ(write_member(member.get(), "set.rz", FLAGS, nullptr), 0);
    EXPECT_EQ(disk_questions(), 1);
    // Not the error of one file, which would let the adding go on without
    // an archive to write to.
    EXPECT_EQ(engine_state->error, ERR_WRITE);
    EXPECT_EQ(gtar_tp, nullptr) << "the full volume was closed";
    EXPECT_LE(read_all("set.rz").size(), 1000u);
}

TEST_F(WriteVolumes, AFileThatOnlyHasAVolumesNameIsAdded) {
    // No set reaches a second volume here: the user's own file of that name
    // is a file like any other.
    file("set02.rz", std::string(300, 'o'));
    std::unique_ptr<TARMEMBER> own(new_member(gtar_tp, MEMBER_PLAIN));
    std::snprintf(own->name, sizeof own->name, "./set02.rz");
    own->size = own->size_of_file = 300;
    EXPECT_EQ(write_member(own.get(), "set.rz", FLAGS, nullptr), 1);
    EXPECT_EQ(engine_state->error, ERR_NONE);
    EXPECT_FALSE(gtar_tp->members.empty());
    EXPECT_EQ(host.printed.find("is a volume of the archive itself"), std::string::npos) << host.printed;
}

}  // namespace
