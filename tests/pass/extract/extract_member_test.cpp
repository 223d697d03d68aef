// One member to disk: where it goes, what is printed, what happens when the
// target cannot be opened or read, and the time it is given.
#include <sys/stat.h>

#include "archive/archive_ops.h"
#include "core/errors.h"
#include "core/process_exit.h"
#include "extract_fixture.h"

namespace {

TEST_F(ExtractTest, MissingDirectoriesAreCreatedAndTimesStamped) {
    extract(rirazo_archive({{"sub\\deeper\\f.txt", "data"}}));
    const fs::path f = dest / "sub" / "deeper" / "f.txt";
    struct stat st;
    ASSERT_EQ(stat(f.c_str(), &st), 0);  // before reading it moves the access time
    EXPECT_EQ(read_file(f), "data");
    const int64_t want = dos_seconds(DOS_1995_06_15, DOS_NOON);
    EXPECT_EQ(st.st_mtime, want);
    EXPECT_EQ(st.st_atime, want);
    EXPECT_NE(host.printed.find(" x " + f.string() + "\tWriting 4 bytes\n"), std::string::npos);
}

TEST_F(ExtractTest, QuietPassPrintsNoWritingLinesButStillAsks) {
    write_file(dest / "a", "x");
    extract(rirazo_archive({{"b", "data"}, {"a", "longer"}}), PASS_EXTRACT_READ | PASS_QUIET);
    EXPECT_EQ(host.printed.find(" x "), std::string::npos);
    EXPECT_EQ(questions().size(), 1u);
    EXPECT_EQ(read_file(dest / "b"), "data");
}

TEST_F(ExtractTest, DirectoryEntryWritesNothingAndTheNextMemberStillArrives) {
    extract(rirazo_archive({{"sub\\", ""}, {"sub\\f", "in sub"}}));
    EXPECT_EQ(read_file(dest / "sub" / "f"), "in sub");
    EXPECT_EQ(engine_state->error, ERR_EOF);
    EXPECT_EQ(host.printed.find("sub" + std::string(PATH_SEP_STR) + "\t"), std::string::npos);
}

TEST_F(ExtractTest, EntryWithoutDataCreatesAnEmptyTarget) {
    write_file(dest / "e", "something");
    archive_overwrite_policy = POLICY_YES;
    extract(rirazo_archive({{"e", "", NM1_NO_DATA}, {"f", "after"}}));
    EXPECT_EQ(read_file(dest / "e"), "");
    EXPECT_EQ(read_file(dest / "f"), "after");
}

// A target whose directory cannot be made (a file stands in the way).
struct UnopenedCase {
    bool compressed;
    const char* answer;
    bool pass_goes_on;
};

class UnopenableTarget : public ExtractTest, public ::testing::WithParamInterface<UnopenedCase> {};

TEST_P(UnopenableTarget, AsksWhetherToSkip) {
    const UnopenedCase& c = GetParam();
    write_file(dest / "blocker", "a file, not a directory");
    FixtureMember m{"blocker\\f", "plain data"};
    if (c.compressed) {
        m.data = fixture_member_data("lh2_222.tar", "lh2_222_eas\\EAS\\hello.txt");
        m.nm1 = NM1_WHOLE | NM1_COMPRESSED;
        m.size_of_file = 420;
    }
    answer(c.answer);
    extract(rirazo_archive({m, {"next", "next data"}}));
    const std::string target = (dest / "blocker" / "f").string();
    // The system's reason follows the name.
    EXPECT_NE(host.printed.find("Unable to open: " + target + ": "), std::string::npos) << host.printed;
    ASSERT_EQ(questions(), std::vector<std::string>{"Skip file with errors? [(y)/n/Y/N]"});
    EXPECT_EQ(fs::exists(dest / "next"), c.pass_goes_on);
    if (c.pass_goes_on) {
        EXPECT_EQ(engine_state->error, ERR_EOF);
    } else {
        EXPECT_EQ(engine_state->error, ERR_OPEN);
        ASSERT_EQ(notices().size(), 1u);
        EXPECT_NE(notices()[0].find("Unable to open file."), std::string::npos);
    }
    EXPECT_TRUE(temp_files().empty());
}

INSTANTIATE_TEST_SUITE_P(Extraction, UnopenableTarget,
                         ::testing::Values(UnopenedCase{false, "-", true}, UnopenedCase{false, "n", false},
                                           UnopenedCase{true, "-", true}, UnopenedCase{true, "n", false}));

// With an answer for all already given (-y), the question is not asked,
// but every target that cannot be opened is still named with its reason.
TEST_F(ExtractTest, AnAnswerForAllStillNamesEachUnopenedTarget) {
    write_file(dest / "blocker", "a file, not a directory");
    skip_error_policy = POLICY_YES | POLICY_ALL;
    extract(rirazo_archive({{"blocker\\f", "one"}, {"blocker\\g", "two"}, {"next", "next data"}}));
    for (const char* name : {"f", "g"}) {
        const std::string target = (dest / "blocker" / name).string();
        EXPECT_NE(host.printed.find("Unable to open: " + target + ": "), std::string::npos) << host.printed;
    }
    EXPECT_TRUE(questions().empty());
    EXPECT_EQ(read_file(dest / "next"), "next data");
}

// A target that exists but whose status cannot be read: a dangling link.
struct CannotStatCase {
    const char* answers;
    std::vector<std::string> asked;  // "stat" or "skip", in order
};

class CannotStat : public ExtractTest, public ::testing::WithParamInterface<CannotStatCase> {};

TEST_P(CannotStat, AProceedsForEveryLaterMember) {
    const CannotStatCase& c = GetParam();
    fs::create_directories(dest);
    fs::create_symlink(root / "nowhere" / "a", dest / "a");
    fs::create_symlink(root / "nowhere" / "b", dest / "b");
    answer(c.answers);
    extract(rirazo_archive({{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    std::vector<std::string> kinds;
    for (const std::string& q : questions())
        kinds.push_back(q.rfind("Cannot stat ", 0) == 0 ? "stat" : "skip");
    EXPECT_EQ(kinds, c.asked);
    // Proceeding replaces each dangling link with the member's file; nothing
    // is made where the link pointed.
    EXPECT_FALSE(fs::is_symlink(dest / "a"));
    EXPECT_EQ(read_file(dest / "a"), "1");
    EXPECT_EQ(read_file(dest / "b"), "2");
    EXPECT_FALSE(fs::exists(root / "nowhere"));
    EXPECT_EQ(read_file(dest / "c"), "3");
}

INSTANTIATE_TEST_SUITE_P(Extraction, CannotStat,
                         ::testing::Values(CannotStatCase{"a--", {"stat"}},
                                           CannotStatCase{"yy", {"stat", "stat"}}));

TEST_F(ExtractTest, CannotStatAnsweredNoEndsTheProcessWithStatusZero) {
    fs::create_directories(dest);
    fs::create_symlink(root / "nowhere", dest / "a");
    static int status = -1;
    ExitHook previous = set_exit_hook([](int s) {
        status = s;
        throw s;
    });
    answer("n");
    EXPECT_THROW(extract(rirazo_archive({{"a", "1"}})), int);
    set_exit_hook(previous);
    EXPECT_EQ(status, 0);
    // The process would have ended here; the test closes what it left open.
    if (gtar_tp) tar_close(gtar_tp);
    gtar_tp = nullptr;
}

TEST_F(ExtractTest, RangesOfWholeFinalAndContinuedParts) {
    struct {
        int32_t nm1;
        uint32_t start_from;
        const char* printed;
    } cases[] = {
        {NM1_WHOLE, 0, "4 bytes\n"},
        {NM1_FINAL_PART, 10, "10..13 (end)\n"},
        {NM1_CONTINUED, 0, "0..3\n"},
        {NM1_CONTINUED, 100, "100..103\n"},
    };
    for (const auto& c : cases) {
        host.printed.clear();
        TARMEMBER m;
        m.nm1 = c.nm1;
        m.start_from = c.start_from;
        m.size = 4;
        print_member_range(&m);
        EXPECT_EQ(host.printed, c.printed);
    }
    TARMEMBER link;
    link.nm1 = NM1_SYMLINK;
    std::snprintf(link.linkname, sizeof link.linkname, "%s", "target%s");
    host.printed.clear();
    print_member_range(&link);
    EXPECT_EQ(host.printed, "symbolic link to target%s\n");
}

}  // namespace
