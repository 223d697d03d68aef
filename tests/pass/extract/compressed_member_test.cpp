// Compressed members: a whole member is decoded straight from the archive
// into the new file beside its target; the parts of a member split over
// volumes are collected in a temporary file and decoded when the last comes.
#include <sys/stat.h>
#include <utime.h>

#include <chrono>
#include <random>

#include "core/process_exit.h"
#include "extract_fixture.h"
#include "pass/member_decode.h"
#include "stream/lz_member.h"

namespace {

// A small lh5 stream written by another program, and its plain length.
struct Sample {
    std::string packed;
    int32_t plain;
};

Sample hello_sample() { return {fixture_member_data("lh2_222.tar", "lh2_222_eas\\EAS\\hello.txt"), 420}; }
Sample cmd_sample() { return {fixture_member_data("lh2_222.tar", "lh2_222_eas\\Apply-Ea.Cmd"), 505}; }

FixtureMember compressed(const std::string& name, const Sample& s) {
    return FixtureMember{name, s.packed, NM1_WHOLE | NM1_COMPRESSED, s.plain};
}

// The parts of a split member, cut from one whole member's stream.
std::vector<FixtureMember> split_member(const std::string& name, const Sample& s) {
    const size_t cut = s.packed.size() / 3;
    return {FixtureMember{name, s.packed.substr(0, cut), NM1_CONTINUED | NM1_COMPRESSED, s.plain, 0},
            FixtureMember{name, s.packed.substr(cut), NM1_FINAL_PART | NM1_COMPRESSED, s.plain,
                          static_cast<uint32_t>(cut)}};
}

TEST_F(ExtractTest, WholeCompressedMembersGoStraightToTheirTargets) {
    const Sample a = hello_sample(), b = cmd_sample();
    ASSERT_FALSE(a.packed.empty());
    extract(rirazo_archive({compressed("a", a), compressed("b", b)}));
    EXPECT_EQ(engine_state->error, ERR_EOF);
    EXPECT_EQ(read_file(dest / "a").size(), 420u);
    EXPECT_EQ(read_file(dest / "b").size(), 505u);
    EXPECT_FALSE(lz_temp_path.made) << "no member temporary file on the way";
    EXPECT_TRUE(fs::is_empty(root / "tmp"));
    EXPECT_TRUE(temp_files().empty());
    EXPECT_EQ(extract_failures(), 0);
}

TEST_F(ExtractTest, SplitMembersShareOneTemporaryNameAndLeaveNoFile) {
    const Sample a = hello_sample(), b = cmd_sample();
    std::vector<FixtureMember> members = split_member("a", a);
    for (const FixtureMember& m : split_member("b", b)) members.push_back(m);
    extract(rirazo_archive(members));
    EXPECT_EQ(read_file(dest / "a").size(), 420u);
    EXPECT_EQ(read_file(dest / "b").size(), 505u);
    EXPECT_TRUE(lz_temp_path.made);
    EXPECT_EQ(fs::path(lz_temp_path.path).parent_path(), root / "tmp");
    EXPECT_EQ(fs::path(lz_temp_path.path).filename().string().substr(0, 3), "lzz");
    EXPECT_TRUE(temp_files().empty());
    EXPECT_EQ(extract_failures(), 0);
}

TEST_F(ExtractTest, TemporaryFileIsOwnerOnly) {
    LZTARMEMBER m(nullptr);
    std::snprintf(m.name, sizeof m.name, "%s", (dest / "t").c_str());
    m.nm1 = NM1_CONTINUED | NM1_COMPRESSED;  // close keeps the file
    ASSERT_EQ(m.open_target("wb+"), 1);
    struct stat st;
    ASSERT_EQ(stat(lz_temp_path.path, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(m.close(), 0);
    EXPECT_TRUE(temp_holds_parts(lz_temp_path));
    temp_discard(lz_temp_path);
    EXPECT_FALSE(fs::exists(lz_temp_path.path));
}

TEST_F(ExtractTest, PlantedLinkUnderTheTemporaryNameIsNeverFollowed) {
    const Sample a = hello_sample();
    extract(rirazo_archive(split_member("first", a)));
    ASSERT_TRUE(lz_temp_path.made);
    const std::string kept_name = lz_temp_path.path;
    const fs::path victim = root / "victim";
    write_file(victim, "precious");
    fs::create_symlink(victim, kept_name);

    extract(rirazo_archive(split_member("second", a)));
    EXPECT_EQ(read_file(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(kept_name));
    EXPECT_NE(std::string(lz_temp_path.path), kept_name);
    EXPECT_EQ(read_file(dest / "second"), read_file(dest / "first"));
}

TEST_F(ExtractTest, NoToTruncatingKeepsALongerFileWholeUnderACompressedMember) {
    // The old file's tail cannot follow bytes that are decoded afresh: "no"
    // keeps all of it, "yes" replaces it.
    const Sample a = hello_sample();
    const std::string own(1000, 'u');
    for (const char* reply : {"n", "y"}) {
        write_file(dest / "a", own);
        struct utimbuf t;
        t.actime = t.modtime = 0;  // older than the member: no newer question
        ASSERT_EQ(utime((dest / "a").c_str(), &t), 0);
        host.answers.clear();
        host.calls.clear();
        answer(reply);
        extract(rirazo_archive({compressed("a", a)}));
        const std::vector<std::string> asked{"Target " + (dest / "a").string() +
                                             " is shorter, truncate ? [(y)/n/Y/N]"};
        EXPECT_EQ(questions(), asked) << reply;
        EXPECT_EQ(read_file(dest / "a").size(), *reply == 'n' ? own.size() : 420u) << reply;
        EXPECT_EQ(extract_failures(), 0) << reply;
    }
}

TEST_F(ExtractTest, MemberSplitOverTwoVolumesMeetsInTheTemporaryFile) {
    const Sample a = cmd_sample();
    extract(rirazo_archive({compressed("whole", a)}));
    const std::string whole = read_file(dest / "whole");
    ASSERT_EQ(whole.size(), 505u);

    const size_t cut = a.packed.size() / 3;
    FixtureMember first{"split", a.packed.substr(0, cut), NM1_CONTINUED | NM1_COMPRESSED, a.plain, 0};
    FixtureMember last{"split", a.packed.substr(cut), NM1_FINAL_PART | NM1_COMPRESSED, a.plain,
                       static_cast<uint32_t>(cut)};
    extract(rirazo_archive({first, last}));
    EXPECT_EQ(read_file(dest / "split"), whole);
    EXPECT_TRUE(temp_files().empty());
    EXPECT_EQ(extract_failures(), 0);

    // A run that ends before the final part comes leaves neither a target
    // nor the collected parts behind, and counts the member as failed.
    extract(rirazo_archive({FixtureMember{"alone", first.data, first.nm1, a.plain, 0}}));
    finish_extract_pass();
    EXPECT_FALSE(fs::exists(dest / "alone"));
    EXPECT_TRUE(temp_files().empty());
    EXPECT_EQ(extract_failures(), 1);
}

TEST_F(ExtractTest, TargetIsNeverLongerThanTheMember) {
    // A stream that holds more than the header's length: the target ends at
    // the member's length, with the stream's first bytes.
    const Sample a = cmd_sample();
    extract(rirazo_archive({compressed("full", a)}));
    const std::string full = read_file(dest / "full");
    ASSERT_EQ(full.size(), 505u);
    for (int32_t shorter : {504, 300, 1}) {
        SCOPED_TRACE(shorter);
        extract(rirazo_archive({FixtureMember{"cut", a.packed, NM1_WHOLE | NM1_COMPRESSED, shorter}}));
        EXPECT_EQ(read_file(dest / "cut"), full.substr(0, static_cast<size_t>(shorter)));
        fs::remove(dest / "cut");
    }
}

// Bad compressed data of several shapes: each fails its member, the pass
// goes on with the next one, and nothing grows past the member's length.
std::vector<std::string> corrupt_streams() {
    const std::string good = cmd_sample().packed;
    std::vector<std::string> out;
    out.push_back(good.substr(0, good.size() / 2));  // cut short
    out.push_back(std::string(40, '\xff'));          // tables that form no code
    out.push_back(std::string());                    // nothing at all
    std::mt19937 rng(7);
    for (int i = 0; i < 6; ++i) {
        std::string junk(200 + 50 * i, '\0');
        for (char& c : junk) c = static_cast<char>(rng());
        out.push_back(junk);
    }
    return out;
}

TEST_F(ExtractTest, CorruptCompressedDataFailsTheMemberAndThePassGoesOn) {
    int n = 0;
    for (const std::string& junk : corrupt_streams()) {
        SCOPED_TRACE(n++);
        host.calls.clear();
        host.printed.clear();
        fs::remove_all(dest);
        failed_members = 0;
        engine_state->error = 0;
        FixtureMember bad{"bad", junk, NM1_WHOLE | NM1_COMPRESSED, 505};
        extract(rirazo_archive({bad, {"after", "still here"}}));
        EXPECT_EQ(extract_failures(), 1);
        EXPECT_EQ(read_file(dest / "after"), "still here");
        // Nothing half-decoded is left where the member would have gone.
        EXPECT_FALSE(fs::exists(dest / "bad"));
        EXPECT_FALSE(notices().empty());  // the decoder's report reached the host
        EXPECT_NE(host.printed.find("Unable to extract " + (dest / "bad").string()), std::string::npos);
        EXPECT_EQ(engine_state->error, ERR_EOF);
        EXPECT_TRUE(temp_files().empty());
    }
}

// The decode workers read a member's bytes where they lie only when the
// archive file holds all of them. The size they go by is that of the file
// being read now: an earlier, longer archive that was open under the same
// descriptor (an earlier pass, or volume) must not let a member cut short
// go to a worker, which would then decode what little there is.
TEST_F(ExtractTest, WorkersGoByTheSizeOfTheArchiveReadNow) {
    const Sample a = hello_sample();
    ASSERT_FALSE(a.packed.empty());
    // First a long archive whose one member claims more bytes than it has:
    // it is read in order, and its size is looked at.
    const std::string long_bytes =
        rirazo_archive({FixtureMember{"long", std::string(20000, 'x'), NM1_WHOLE | NM1_COMPRESSED, 505}});
    const std::string cut_bytes = long_bytes.substr(0, long_bytes.size() / 2);
    // Then a short one whose member is cut inside its data.
    const std::string whole = rirazo_archive({compressed("cut", a)});
    const std::string cut = whole.substr(0, whole.size() - a.packed.size() / 2);
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        for (const std::string* archive : {&cut_bytes, &cut}) {
            fs::remove_all(dest);
            engine_init();
            decode_threads = threads;
            extract(*archive);
            finish_extract_pass();
        }
        EXPECT_EQ(engine_state->error, ERR_UNEXPECTED_EOF);
        EXPECT_FALSE(fs::exists(dest / "cut"));
        EXPECT_TRUE(temp_files().empty());
    }
}

// A run that ends inside the walk (a question it cannot go past, declined)
// leaves no archive open and no worker reading it: the setup program goes
// on after such an end, and a later run in the same process would meet
// them.
TEST_F(ExtractTest, ARunEndingInsideTheWalkClosesTheArchive) {
    const Sample a = hello_sample(), b = cmd_sample();
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        fs::remove_all(dest);
        fs::create_directories(dest);
        // A link to itself at the second member's name: its status cannot
        // be had, and the question whether to proceed is answered no.
        fs::create_symlink("loop", dest / "loop");
        engine_init();
        set_host(&host);
        decode_threads = threads;
        answer("n");
        bool ended = false;
        try {
            extract(rirazo_archive({compressed("first", a), compressed("loop", b), compressed("after", a)}));
        } catch (const ExitRequest&) {
            ended = true;
        }
        EXPECT_TRUE(ended);
        EXPECT_EQ(gtar_tp, nullptr);
        EXPECT_FALSE(decoding_towards((dest / "first").c_str()));
        finish_extract_pass();
        EXPECT_FALSE(fs::exists(dest / "after"));
    }
}

}  // namespace
