// What extraction asks before it writes over an existing target, and what
// each answer does: one member against one existing file per case.
#include <utime.h>

#include "extract_fixture.h"

namespace {

// Kinds of question, by the text that ends each.
constexpr const char* EQUIVALENT = " equivalent, skip ? [y/(n)/Y/N]";
// The letter in parentheses is what an empty answer picks, so Enter skips at NEWER but writes at
// EQUIVALENT. The leading text, with the target's path, is added by the test.
constexpr const char* SHORTER = " is shorter, truncate ? [(y)/n/Y/N]";
constexpr const char* NEWER = " is newer, skip ? [(y)/n/Y/N]";
constexpr const char* OVERWRITE = " exists, overwrite ? [(y)/n/Y/N]";

// One row of the table: the target before the pass, the member laid over it, the answers queued,
// and the questions and content that must result.
struct PolicyCase {
    const char* label;
    const char* existing;   // content of the target before; null: none
    // Positive means that the target is newer than the member. Differences of 2 and -2 count as
    // equivalent, while 3 is already newer.
    int64_t target_offset;  // target mtime minus the member's time
    const char* member;     // stored data of the member
    int32_t nm1;
    uint32_t start_from;
    // A part has to give the size of the whole file: the last case puts 2 bytes at offset 4, so it
    // says 6.
    int32_t size_of_file;  // -1: the member's length
    const char* answers;   // one per question; '-' is an empty answer
    std::vector<const char*> asked;
    const char* expected;  // target content afterwards
};

// The offsets sit on both sides of each limit. The -100 rows make the target clearly older, so
// that either the length or plain existence decides which question comes.
const PolicyCase CASES[] = {
    {"missing target: created without a question", nullptr, 0, "new", NM1_WHOLE, 0, -1, "", {}, "new"},
    {"equivalent: Enter writes again", "abcd", 2, "wxyz", NM1_WHOLE, 0, -1, "-", {EQUIVALENT}, "wxyz"},
    {"equivalent two seconds the other way: y skips",
     "abcd",
     -2,
     "wxyz",
     NM1_WHOLE,
     0,
     -1,
     "y",
     {EQUIVALENT},
     "abcd"},
    {"three seconds newer is newer: skipped by default",
     "abcd",
     3,
     "wxyz",
     NM1_WHOLE,
     0,
     -1,
     "-",
     {NEWER},
     "abcd"},
    {"newer, n: written in place, no overwrite question",
     "abcd",
     10,
     "wxyz",
     NM1_WHOLE,
     0,
     -1,
     "n",
     {NEWER},
     "wxyz"},
    {"empty newer target: only the overwrite question",
     "",
     3,
     "wxyz",
     NM1_WHOLE,
     0,
     -1,
     "-",
     {OVERWRITE},
     "wxyz"},
    {"shorter member, n: the file kept whole",
     "0123456789",
     -100,
     "ab",
     NM1_WHOLE,
     0,
     -1,
     "n",
     {SHORTER},
     "0123456789"},
    {"shorter member, y: truncated", "0123456789", -100, "ab", NM1_WHOLE, 0, -1, "y", {SHORTER}, "ab"},
    {"older target, overwrite n: kept", "zz", -100, "abc", NM1_WHOLE, 0, -1, "n", {OVERWRITE}, "zz"},
    {"older target, overwrite Enter: written", "zz", -100, "abc", NM1_WHOLE, 0, -1, "-", {OVERWRITE}, "abc"},
    {"final part goes on from the bytes before it, no question",
     "0123",
     -100,
     "AB",
     NM1_FINAL_PART,
     4,
     6,
     "",
     {},
     "0123AB"},
};

class PolicyQuestions : public ExtractTest, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(PolicyQuestions, AsksAndWritesAsAnswered) {
    const PolicyCase& c = GetParam();
    const fs::path target = dest / "f.txt";
    const int64_t member_time = dos_seconds(DOS_1995_06_15, DOS_NOON);
    // Null and "" are different cases: null leaves no file at all, while "" makes an empty one
    // that still raises the overwrite question.
    if (c.existing) {
        write_file(target, c.existing);
        struct utimbuf t;
        // The time is set after the content is written, since writing would move it to the
        // present.
        t.actime = t.modtime = static_cast<time_t>(member_time + c.target_offset);
        ASSERT_EQ(utime(target.c_str(), &t), 0);
    }
    answer(c.answers);
    FixtureMember m{"f.txt", c.member, c.nm1, c.size_of_file, c.start_from};
    extract(rirazo_archive({m}));

    std::vector<std::string> expected;
    const std::string lead_target = "Target " + target.string();
    for (const char* kind : c.asked) {
        // This compares pointers, not text. It works because the table stores these same
        // constants; a row with its own copy of the string would get the wrong lead. A NEWER
        // question reads "Target <path> is newer...", an OVERWRITE one "<path> exists...".
        const bool target_lead = kind == SHORTER || kind == NEWER;
        expected.push_back((target_lead ? lead_target : target.string()) + kind);
    }
    // Comparing whole lists catches a missing, an extra and a misplaced question alike.
    EXPECT_EQ(questions(), expected) << c.label;
    EXPECT_EQ(read_file(target), c.expected) << c.label;
    // ERR_EOF is how a completed pass ends, and it is expected for a kept target just as for a
    // written one.
    EXPECT_EQ(engine_state->error, ERR_EOF) << c.label;
    EXPECT_TRUE(notices().empty()) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Extraction, PolicyQuestions, ::testing::ValuesIn(CASES));

// Answers for all, over three existing older targets.
struct ForAllCase {
    const char* answers;
    // Questions expected in the first run. A value of 1 also marks the answers that hold for all,
    // which the second run relies on.
    size_t questions;
    bool written;
};

class AnswersForAll : public ExtractTest, public ::testing::WithParamInterface<ForAllCase> {};

TEST_P(AnswersForAll, HoldForTheRestOfTheRun) {
    const ForAllCase& c = GetParam();
    std::vector<FixtureMember> members;
    // Puts back three 3-byte files dated 100 seconds before the members. They are older and
    // shorter than the 5-byte "fresh", so the overwrite question is the one that arises, not the
    // newer or truncate question.
    auto old_targets = [&] {
        for (const char* n : {"a", "b", "c"}) {
            write_file(dest / n, "old");
            struct utimbuf t;
            t.actime = t.modtime = static_cast<time_t>(dos_seconds(DOS_1995_06_15, DOS_NOON) - 100);
            utime((dest / n).c_str(), &t);
        }
    };
    for (const char* n : {"a", "b", "c"}) members.push_back(FixtureMember{n, "fresh"});
    old_targets();
    answer(c.answers);
    extract(rirazo_archive(members));
    EXPECT_EQ(questions().size(), c.questions) << c.answers;
    for (const char* n : {"a", "b", "c"})
        EXPECT_EQ(read_file(dest / n), c.written ? "fresh" : "old") << c.answers << " " << n;

    // A second run of the same engine asks nothing more after Y or N.
    host.calls.clear();
    // The first run may have replaced the files and their times, so both runs need the same
    // starting point.
    old_targets();
    answer(c.answers);
    extract(rirazo_archive(members));
    // The engine is not reset between the two runs, so a Y or N given in the first still holds and
    // the count falls from 1 to 0. With "yyy" or "nnn" all 3 questions come again.
    EXPECT_EQ(questions().size(), c.questions == 1 ? 0u : c.questions) << c.answers;
}

INSTANTIATE_TEST_SUITE_P(Extraction, AnswersForAll,
                         ::testing::Values(ForAllCase{"Y", 1, true}, ForAllCase{"N", 1, false},
                                           ForAllCase{"yyy", 3, true}, ForAllCase{"nnn", 3, false}));

TEST_F(ExtractTest, AfterYesForAllAShorterMemberStillAsksAndNoKeepsTheFile) {
    // "Y" for all still lets a shorter member raise the truncate question;
    // "n" keeps the file whole rather than writing the member over its start.
    write_file(dest / "a", "old");
    // Ten bytes against the member's two raise the truncate question, while "a" grows from three
    // bytes to five and takes the "Y" at its overwrite question.
    write_file(dest / "b", "0123456789");
    struct utimbuf t;
    t.actime = t.modtime = static_cast<time_t>(dos_seconds(DOS_1995_06_15, DOS_NOON) - 100);
    utime((dest / "a").c_str(), &t);
    utime((dest / "b").c_str(), &t);
    answer("Yn");
    extract(rirazo_archive({{"a", "fresh"}, {"b", "xy"}}));
    // Must be an ASSERT, because the next line indexes the second question.
    ASSERT_EQ(questions().size(), 2u);
    EXPECT_NE(questions()[1].find(SHORTER), std::string::npos);
    EXPECT_EQ(read_file(dest / "b"), "0123456789");
}

TEST_F(ExtractTest, NonZeroArchiveOverwritePolicyWritesWithoutAsking) {
    write_file(dest / "a", "a much longer old content");
    // The old file carries the present time and 25 bytes against 3, so it is both newer and longer
    // than the member. This policy therefore silences those questions too, not just the overwrite
    // one.
    archive_overwrite_policy = POLICY_YES;
    extract(rirazo_archive({{"a", "new"}}));
    EXPECT_TRUE(questions().empty());
    EXPECT_EQ(read_file(dest / "a"), "new");
}

}  // namespace
