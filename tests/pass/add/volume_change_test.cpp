// A member larger than the room of a volume is written in parts over as many
// volume files as it needs, each part a complete entry of its own.
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "add_scratch.h"
#include "archive/archive_ops.h"
#include "archive/read_buffer.h"
#include "archive/tar_file.h"
#include "archive/tar_member.h"
#include "archive/volume_names.h"
#include "archive/volume_write.h"
#include "core/engine_state.h"
#include "pass/pass_ctx.h"
#include "pass/write_member.h"
#include "stream/member_records.h"
#include "support/recording_host.h"

namespace {

struct Part {
    int32_t nm1;
    uint32_t start_from;
    std::string data;
};

// The parts a volume holds, read back through the archive layer.
std::vector<Part> parts_of(const char* path) {
    std::vector<Part> out;
    TARFILE* a = taropen(path, OPEN_READ, VARIANT_RIRAZO);
    if (!a) return out;
    TARMEMBER m;
    while (tar_next_header(a, &m)) {
        Part p{m.nm1, m.start_from, std::string(static_cast<size_t>(m.size), '\0')};
        tar_read(p.data.data(), 1, p.data.size(), a, "test");
        tar_end_member(a, &m);
        out.push_back(p);
    }
    tar_close(a);
    return out;
}

class VolumeChange : public AddScratch {
protected:
    void TearDown() override {
        volume_limit = 0;
        AddScratch::TearDown();
    }
};

TEST_F(VolumeChange, MemberIsSplitOverThreeVolumes) {
    std::string data(25000, '\0');
    std::mt19937 rnd(7);
    for (char& c : data) c = static_cast<char>(rnd());
    file("data.bin", data);

    ScriptedConsole console;  // no host: questions and lines on the console
    ConsoleScope scope(&console);
    engine_state->verbose = 1;
    engine_state->go_on = 1;
    engine_state->new_kind = VARIANT_RIRAZO;
    volume_limit = 10000;
    const uint32_t flags = PASS_CREATE | PASS_ADD | PASS_NO_ASK;
    // As the volume loop leaves it after opening the first volume.
    current_volume = 2;
    first_volume_flag = 0;
    gtar_tp = taropen("vol.rz", static_cast<int32_t>(flags), VARIANT_RIRAZO);
    ASSERT_NE(gtar_tp, nullptr);

    std::unique_ptr<TARMEMBER> m(new_member(gtar_tp, MEMBER_PLAIN));
    std::snprintf(m->name, sizeof m->name, "data.bin");
    m->size = m->size_of_file = 25000;
    ASSERT_EQ(write_member(m.get(), "vol.rz", flags, nullptr), 1);
    ASSERT_NE(gtar_tp, nullptr) << "the last volume is the current archive";
    EXPECT_STREQ(gtar_tp->path, "vol03.rz");
    gtar_tp->write_end();
    tar_close(gtar_tp);
    gtar_tp = nullptr;

    const char* volumes[] = {"vol.rz", "vol02.rz", "vol03.rz"};
    std::string joined;
    uint32_t offset = 0;
    for (int i = 0; i < 3; ++i) {
        std::ifstream in(volumes[i], std::ios::binary | std::ios::ate);
        EXPECT_LE(static_cast<int64_t>(in.tellg()), 10000) << volumes[i];
        std::vector<Part> parts = parts_of(volumes[i]);
        ASSERT_EQ(parts.size(), 1u) << volumes[i];
        EXPECT_EQ(parts[0].nm1, i < 2 ? NM1_CONTINUED : NM1_FINAL_PART) << volumes[i];
        EXPECT_EQ(parts[0].start_from, offset) << volumes[i];
        offset += static_cast<uint32_t>(parts[0].data.size());
        joined += parts[0].data;
    }
    EXPECT_EQ(joined, data);

    // One disk question per new volume, and a range line per part.
    EXPECT_EQ(console.reads, 2);
    const std::string& out = console.output;
    size_t q2 = out.find("Insert disk for vol02.rz"), q3 = out.find("Insert disk for vol03.rz");
    EXPECT_NE(q2, std::string::npos) << out;
    EXPECT_NE(q3, std::string::npos) << out;
    size_t first = out.find(" a data.bin 0.."), last = out.find("..24999 (end)\n");
    EXPECT_LT(first, q2) << out;
    EXPECT_LT(q3, last) << out;
}

TEST_F(VolumeChange, MemberThatFitsNoFreshVolumeAsksAndFails) {
    file("big.bin", std::string(5000, 'b'));
    RecordingHost host;
    host.answers = {'n'};
    set_host(&host);
    engine_state->go_on = 1;
    volume_limit = 1000;
    const uint32_t flags = PASS_CREATE | PASS_ADD | PASS_NO_ASK;
    gtar_tp = taropen("tar.tar", static_cast<int32_t>(flags), VARIANT_UNIX_TAR);
    ASSERT_NE(gtar_tp, nullptr);
    std::unique_ptr<TARMEMBER> m(new_member(gtar_tp, MEMBER_PLAIN));
    std::snprintf(m->name, sizeof m->name, "big.bin");
    m->size = m->size_of_file = 5000;
    // A tar member cannot be split, and this volume holds nothing yet.
    EXPECT_EQ(write_member(m.get(), "tar.tar", flags, nullptr), 0);
    EXPECT_EQ(engine_state->error, 6);
    bool asked = false;
    for (const HostCall& c : host.calls)
        asked = asked || (c.op == "ask" &&
                          c.text.find("Unable to write to tar.tar, retry ? [y/N]") != std::string::npos);
    EXPECT_TRUE(asked);
    tar_close(gtar_tp);
    gtar_tp = nullptr;
    engine_reset();
}

TEST_F(VolumeChange, RetryReopensTheVolumeWithoutAskingToOverwrite) {
    file("big.bin", std::string(5000, 'b'));
    RecordingHost host;
    host.answers = {'y', 'n'};
    set_host(&host);
    engine_state->go_on = 1;
    engine_state->new_kind = VARIANT_RIRAZO;
    // Without the no-ask flag: reopening the existing volume must not put the
    // overwrite question (it would take the "n" meant for the retry).
    const uint32_t flags = PASS_CREATE | PASS_ADD;
    gtar_tp = taropen("retry.rz", static_cast<int32_t>(flags), VARIANT_RIRAZO);
    ASSERT_NE(gtar_tp, nullptr);
    std::unique_ptr<TARMEMBER> m(new_member(gtar_tp, MEMBER_PLAIN));
    std::snprintf(m->name, sizeof m->name, "big.bin");
    m->size = m->size_of_file = 5000;
    // Smaller than the smallest part: nothing fits on this fresh volume.
    volume_limit = 8;
    EXPECT_EQ(write_member(m.get(), "retry.rz", flags, nullptr), 0);
    EXPECT_EQ(engine_state->error, 6);
    std::vector<std::string> asks;
    for (const HostCall& c : host.calls)
        if (c.op == "ask" && c.flags != ASK_NOTICE) asks.push_back(c.text);
    ASSERT_EQ(asks.size(), 2u) << "retry, then refuse; no overwrite question between";
    for (const std::string& a : asks)
        EXPECT_NE(a.find("Unable to write to retry.rz"), std::string::npos) << a;
    ASSERT_NE(gtar_tp, nullptr) << "the reopened volume is the current archive";
    tar_close(gtar_tp);
    gtar_tp = nullptr;
    engine_reset();
}

}  // namespace
