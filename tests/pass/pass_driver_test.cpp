// The pass driver: volume loop, member walk, routine results, and recovery
// after a damaged header.
#include <gtest/gtest.h>

#include "archive/engine_init.h"
#include "archive/test_fixtures.h"
#include "archive/volume_names.h"
#include "pass/pass_driver.h"
#include "pass/selection.h"
#include "pass/tar_operation.h"
#include "support/recording_host.h"

using namespace fixtures;

namespace {

// Records each member it is handed and skips it; may stop or fault on a
// chosen member.
class Recorder : public TAROPERATION {
public:
    int op_member(TARFILE* archive, TARMEMBER* m, pass_ctx* ctx) override {
        // The name is recorded before the fault check, so a member that faults still appears in
        // seen.
        seen.push_back(m->name);
        flags = ctx->flags;
        // Counting starts at 1, after the push: fault_at = 2 faults on the second member. The
        // default 0 matches nothing, as the count is at least 1 here.
        if (static_cast<int>(seen.size()) == fault_at) {
            // The error is set before the throw, and it is still in place when recovery is
            // declined.
            engine_state->error = ERR_OVERFLOW;
            throw EngineFault(FAULT_ARRAY_BOUNDS);
        }
        // Moves the archive past the member's data, so that the walk finds the next header.
        tar_skip_member(archive, m);
        // A nonzero result ends the pass.
        return static_cast<int>(seen.size()) == stop_at ? 1 : 0;
    }
    std::vector<std::string> seen;
    int stop_at = 0, fault_at = 0;
    uint32_t flags = 0;
};

class PassDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_init();
        set_host(&host_);
        select_list.clear();
        newer_than = 0;
        // Passes can follow one another in a test, so one that needs the same start again has to
        // set this itself.
        first_volume_flag = 1;  // as at program start: no disk asked for volume 1
    }
    void TearDown() override {
        engine_reset();
        // The selection list and the time limit are globals that outlive the fixture, so they are
        // cleared on both sides of a test.
        select_list.clear();
        newer_than = 0;
    }
    void run(const std::string& path, uint32_t flags = PASS_READ) {
        // A list holding just the null: no names are given.
        const char* names[] = {nullptr};
        tar_start_pass(path.c_str(), names, flags, static_cast<TAROPERATION*>(&rec_));
    }
    // Returns copies in call order, so a result stays valid after host_.calls is cleared.
    std::vector<HostCall> calls(const std::string& op) const {
        std::vector<HostCall> out;
        for (const HostCall& c : host_.calls)
            if (c.op == op) out.push_back(c);
        return out;
    }
    RecordingHost host_;
    Recorder rec_;
    TempDir dir_;
};

TEST_F(PassDriverTest, SingleVolumeWalkEndsQuietly) {
    write_file(dir_.file("a.rz"), rirazo_bytes({{"one", "1"}, {"two", "2"}, {"three", "3"}}));
    run(dir_.file("a.rz"));
    EXPECT_EQ(rec_.seen, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(engine_state->error, ERR_EOF);
    EXPECT_TRUE(host_.calls.empty());  // no report, no question for a next volume
    // The driver has closed the archive and let go of the global pointer.
    EXPECT_EQ(gtar_tp, nullptr);
}

// A front end's pass starts afresh: an error left by an earlier one does not
// carry over, and a pass ended by its routine lets the next one go on.
TEST_F(PassDriverTest, StartedPassBeginsAfreshAndCutsNoPath) {
    write_file(dir_.file("a.rz"), rirazo_bytes({{"one", "1"}}));
    // State as a stopped and failed pass would leave it. If it carried over, "one" would not be
    // seen.
    engine_state->go_on = 0;
    engine_state->error = ERR_OPEN;
    run(dir_.file("a.rz"));
    EXPECT_EQ(rec_.seen, std::vector<std::string>{"one"});
    EXPECT_EQ(engine_state->error, ERR_EOF);
    EXPECT_EQ(std::string(tar_path), dir_.file("a.rz"));

    // A path that does not fit is refused whole, never cut to some other file.
    rec_.seen.clear();
    // The name alone has PATH_BUF characters, so it cannot fit whatever the directory is. The
    // checks below show that no member was read and that tar_path still holds the earlier path.
    const std::string overlong = dir_.file(std::string(PATH_BUF, 'a'));
    run(overlong);
    EXPECT_TRUE(rec_.seen.empty());
    EXPECT_EQ(engine_state->error, ERR_ERRNO);
    EXPECT_EQ(std::string(tar_path), dir_.file("a.rz"));
}

TEST_F(PassDriverTest, RoutineEndingThePass) {
    write_file(dir_.file("a.rz"), rirazo_bytes({{"one", "1"}, {"two", "2"}}));
    rec_.stop_at = 1;
    run(dir_.file("a.rz"));
    EXPECT_EQ(rec_.seen, std::vector<std::string>{"one"});
    // A cleared go_on is the trace left by a routine that ended the pass; "two" was never handed
    // over.
    EXPECT_EQ(engine_state->go_on, 0);
}

TEST_F(PassDriverTest, MissingLastFlagAsksForTheNextVolume) {
    // The false leaves the last member unmarked, so the driver expects the archive to go on in
    // another volume.
    write_file(dir_.file("backup.rz"), rirazo_bytes({{"part", "p", NM1_CONTINUED}}, false));
    // The '.' turns down the request for the next volume. Just one question follows, so it is not
    // asked again.
    host_.answers = {'.'};
    run(dir_.file("backup.rz"));
    EXPECT_EQ(rec_.seen, std::vector<std::string>{"part"});
    const auto asks = calls("ask");
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].flags, ASK_CANCEL);
}

TEST_F(PassDriverTest, SecondVolumeIsRead) {
    write_file(dir_.file("backup.rz"), rirazo_bytes({{"first", "1", NM1_CONTINUED}}, false));
    // The driver finds this name by itself from backup.rz. This volume does mark its last member,
    // so no third is asked for, and the member arrives once for each of its two parts.
    write_file(dir_.file("backup02.rz"), rirazo_bytes({{"first", "2", NM1_FINAL_PART}}));
    run(dir_.file("backup.rz"));
    EXPECT_EQ(rec_.seen, (std::vector<std::string>{"first", "first"}));
    EXPECT_TRUE(calls("ask").empty());
}

TEST_F(PassDriverTest, QuietPassStillReportsAnArchiveThatDoesNotOpen) {
    host_.answers = {'.'};
    run(dir_.file("missing.rz"), PASS_READ | PASS_QUIET);
    const auto asks = calls("ask");
    // First the notice with the system's reason, then the request for the volume, which the '.'
    // turns down.
    ASSERT_EQ(asks.size(), 2u);
    EXPECT_EQ(asks[0].flags, ASK_NOTICE);
    EXPECT_NE(asks[0].text.find("missing.rz Unable to open file: "), std::string::npos) << asks[0].text;
    EXPECT_EQ(asks[1].flags, ASK_CANCEL);
    host_.calls.clear();
    host_.answers = {'.'};
    // Set back as in SetUp, so that the run without PASS_QUIET starts from the same state and can
    // be compared with the quiet one.
    first_volume_flag = 1;
    run(dir_.file("missing.rz"), PASS_READ);
    ASSERT_EQ(host_.calls.size(), 2u);
    EXPECT_NE(host_.calls[0].text.find("missing.rz Unable to open file: "), std::string::npos)
        << host_.calls[0].text;
}

// Builds a good archive, then a header whose name line has 400 characters, then another good
// archive. The first part does not mark its last member, so the walk runs on into the bad header
// instead of stopping before it. The position where reading fails is handed back through
// fault_pos.
std::string damaged_archive(size_t* fault_pos) {
    const std::string one = rirazo_bytes({{"one", "1"}}, false);
    const std::string bad = std::string(sig_primary) + "\r\n" + std::string(400, 'n') + "\r\n";
    *fault_pos = one.size() + 36 + 255;  // where the name line overflowed
    return one + bad + rirazo_bytes({{"three", "3"}});
}

TEST_F(PassDriverTest, OverLongHeaderLineRecoversAtTheNextSignature) {
    size_t fault_pos;
    const std::string bytes = damaged_archive(&fault_pos);
    write_file(dir_.file("d.rz"), bytes);
    host_.answers = {'y'};
    run(dir_.file("d.rz"));
    // The damaged member never reaches the routine; the walk resumes with the member behind it.
    EXPECT_EQ(rec_.seen, (std::vector<std::string>{"one", "three"}));
    const auto asks = calls("ask");
    ASSERT_GE(asks.size(), 1u);
    EXPECT_EQ(asks[0].text, "Error was encountered at file location " + std::to_string(fault_pos) +
                                ", try to proceed ? [y/N]");
    // The last archive is the tail of the file, so its start is the total length less its own
    // length. Recovery must land exactly there, on its signature.
    const size_t three_at = bytes.size() - rirazo_bytes({{"three", "3"}}).size();
    EXPECT_NE(
        host_.printed.find("Error recovery successful. Continuing from " + std::to_string(three_at) + ".\n"),
        std::string::npos)
        << host_.printed;
    EXPECT_EQ(engine_state->error, ERR_EOF);
}

TEST_F(PassDriverTest, DecliningRecoveryEndsThePassWithTheError) {
    size_t fault_pos;
    write_file(dir_.file("d.rz"), damaged_archive(&fault_pos));
    host_.answers = {'n'};
    run(dir_.file("d.rz"));
    EXPECT_EQ(rec_.seen, std::vector<std::string>{"one"});
    EXPECT_EQ(engine_state->error, ERR_OVERFLOW);
    bool reported = false;
    // The recovery question and the final report both arrive as "ask" calls, so the whole list is
    // searched for the report.
    for (const HostCall& c : calls("ask"))
        if (c.text.find("Buffer overflow") != std::string::npos) reported = true;
    EXPECT_TRUE(reported);
    EXPECT_EQ(gtar_tp, nullptr);
}

TEST_F(PassDriverTest, UnixTarFaultEndsThePassEvenOnYes) {
    write_file(dir_.file("t.tar"), tar_bytes({{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    // The fault comes from the routine while it handles "b", not from the archive's bytes, which
    // are intact.
    rec_.fault_at = 2;
    host_.answers = {'y'};
    run(dir_.file("t.tar"));
    // Although the answer is yes, "c" is not reached and no recovery is printed. In a RIRAZO
    // archive the same answer lets the walk go on at the next signature.
    EXPECT_EQ(rec_.seen, (std::vector<std::string>{"a", "b"}));
    // With at(0), a missing question fails the test by an exception instead of reading past the
    // end.
    EXPECT_NE(calls("ask").at(0).text.find("try to proceed ? [y/N]"), std::string::npos);
    EXPECT_EQ(host_.printed.find("recovery successful"), std::string::npos);
    EXPECT_EQ(gtar_tp, nullptr);
}

TEST_F(PassDriverTest, OtherFaultCodesAreSystemErrors) {
    write_file(dir_.file("t.tar"), tar_bytes({{"a", "1"}}));
    class Thrower : public TAROPERATION {
        // Sets no engine error before throwing, unlike Recorder, so the ERR_SYSTEM checked below
        // comes from the driver. The override may be private because it is called through the base
        // class.
        int op_member(TARFILE*, TARMEMBER*, pass_ctx*) override { throw EngineFault(0xC0000094u); }
    } thrower;
    host_.answers = {'n'};
    const char* names[] = {nullptr};
    // Calls the driver directly because run() always passes rec_.
    tar_start_pass(dir_.file("t.tar").c_str(), names, PASS_READ, static_cast<TAROPERATION*>(&thrower));
    EXPECT_EQ(calls("ask").at(0).text, "Integer division by zero, try to proceed ? [y/N]");
    EXPECT_EQ(engine_state->error, ERR_SYSTEM);
}

TEST_F(PassDriverTest, TwoRoutineBitsUseTheOperation) {
    write_file(dir_.file("a.rz"), rirazo_bytes({{"one", "1"}}));
    // The upper half, 0x30000, has two bits set at once. The operation is still called, and it
    // sees the flags unchanged.
    run(dir_.file("a.rz"), 0x30001);
    EXPECT_EQ(rec_.seen, std::vector<std::string>{"one"});
    EXPECT_EQ(rec_.flags, 0x30001u);
}

TEST_F(PassDriverTest, SelectionMatchesTheNamePartOnly) {
    write_file(dir_.file("s.rz"),
               rirazo_bytes({{"dir\\sub\\name.txt", "1"}, {"name\\other.txt", "2"}, {"NAME.DOC", "3"}}));
    // Upper case on purpose: "name.txt" must match as well as "NAME.DOC". "name\other.txt" must
    // not, since there only the directory fits the pattern.
    select_list = {"NAME.*"};
    run(dir_.file("s.rz"));
    // The stored backslashes arrive as the platform's separator, so the expected name is built
    // with it.
    const std::string sep(1, PATH_SEP);
    EXPECT_EQ(rec_.seen, (std::vector<std::string>{"dir" + sep + "sub" + sep + "name.txt", "NAME.DOC"}));
}

TEST_F(PassDriverTest, NewerThanIsStrict) {
    write_file(dir_.file("n.rz"),
               rirazo_bytes({{"old", "1", NM1_WHOLE, 45056, 8012}, {"new", "2", NM1_WHOLE, 45056, 8013}}));
    TARTIME t{};
    tar_time_cvt(&t, 8012, 45056);
    // The limit is exactly the time of "old", so a member of equal time is left out. The date of
    // "new" is one higher, which is the next day in the DOS format.
    newer_than = static_cast<int32_t>(TARTIME2unixtime(&t));
    run(dir_.file("n.rz"));
    EXPECT_EQ(rec_.seen, std::vector<std::string>{"new"});
}

TEST(Selection, VolumeLabelsAreNeverSelected) {
    engine_init();
    select_list.clear();
    // 0x08 is the DOS volume label attribute. It rules the entry out even with an empty list,
    // which lets an ordinary file through.
    EXPECT_EQ(name_selected("label", 0x08), 0);
    EXPECT_EQ(name_selected("file", 0x20), 1);
    select_list = {"", "*.c"};
    // The pattern matches whatever the case of the letters, and once the list holds a pattern, a
    // name that fits none is refused.
    EXPECT_EQ(name_selected("main.C", 0), 1);
    EXPECT_EQ(name_selected("main.h", 0), 0);
    select_list.clear();
}

}  // namespace
