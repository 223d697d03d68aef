// Path arguments: plain paths, "@listfile" (one path a line, "@" alone the
// standard input) and "@@VARIABLE" (";"-separated), with the root length
// each walked piece sets.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "add_scratch.h"
#include "core/engine_state.h"
#include "osdep/dir_search.h"
#include "pass/path_walk.h"

namespace {

// Collects the files a walk reports. root points at the variable that the walk changes, so its
// value can be sampled at the moment each file arrives, not just at the end.
struct Seen {
    std::vector<std::string> files;  // prefix|name
    std::vector<int32_t> root_lens;  // the root length when each file arrived
    int32_t* root = nullptr;
};

int remember(void* data, const char* prefix, dta* found) {
    auto* s = static_cast<Seen*>(data);
    // Attribute bit 0x10 marks a directory; its reports are passed over and only files are
    // recorded.
    if (!(found->attr & 0x10)) {
        s->files.push_back(std::string(prefix) + "|" + found->name);
        s->root_lens.push_back(s->root ? *s->root : -99);
    }
    return WALK_GO_ON;
}

class PathArguments : public AddScratch {
protected:
    void SetUp() override {
        AddScratch::SetUp();
        file("a/one");
        file("b/two");
        file("x");
    }
    // The start value 7 differs from the 0 and 2 that the list forms set, so a root length that
    // was never written would show up in root_lens.
    int traverse(const char* path, Seen* s, int32_t start_root = 7) {
        root_len = start_root;
        s->root = &root_len;
        return atPathTraverse(path, &root_len, remember, s);
    }
    int32_t root_len = 0;
};

// The doubled ";" leaves an empty piece, which is neither walked nor counted as a miss: three
// files and a result of 0.
TEST_F(PathArguments, VariableListWalksEachPieceWithItsRootLength) {
    ::setenv("QXLIST", "a;b;;x", 1);
    Seen s;
    EXPECT_EQ(traverse("@@qxlist", &s), 0) << "the variable's name is taken in upper case";
    EXPECT_EQ(s.files, (std::vector<std::string>{"a|one", "b|two", "|x"}));
    EXPECT_EQ(s.root_lens, (std::vector<int32_t>{2, 2, 2}));
    ::unsetenv("QXLIST");
}

// Lines may end in a line feed alone or with a carriage return before it. If the return stayed on,
// "a" would be looked up under a wrong name and counted as a miss.
TEST_F(PathArguments, ListFileSkipsEmptyLinesAndSetsRootLengthZero) {
    file("list.txt", "\nx\n\r\na\r\n");
    Seen s;
    EXPECT_EQ(traverse("@list.txt", &s), 0);
    EXPECT_EQ(s.files, (std::vector<std::string>{"|x", "a|one"}));
    EXPECT_EQ(s.root_lens, (std::vector<int32_t>{0, 0}));
}

TEST_F(PathArguments, LoneAtReadsTheStandardInput) {
    file("stdin.txt", "b\nx");  // a last line without its line feed counts too
    // "@" names no file, so the process's own standard input has to be switched to the prepared
    // one.
    ASSERT_NE(std::freopen("stdin.txt", "rb", stdin), nullptr);
    Seen s;
    EXPECT_EQ(traverse("@", &s), 0);
    EXPECT_EQ(s.files, (std::vector<std::string>{"b|two", "|x"}));
}

TEST_F(PathArguments, PlainPathLeavesTheRootLengthAlone) {
    Seen s;
    EXPECT_EQ(traverse("a", &s, 5), 0);
    EXPECT_EQ(s.files, (std::vector<std::string>{"a|one"}));
    EXPECT_EQ(s.root_lens, (std::vector<int32_t>{5}));
}

// The result is the number of pieces that found nothing. In the list, "missing" adds 1, while "a"
// and "x" still deliver their two files.
TEST_F(PathArguments, WhatFindsNothingIsCountedAndTheRestStillWalked) {
    file("list.txt", "a\nmissing\nx\n");
    ::unsetenv("QXNOSUCHVAR");
    struct Case {
        const char* path;
        int misses;
        size_t files;
    };
    const Case cases[] = {
        {"missing", 1, 0},
        {"@list.txt", 1, 2},
        {"@no-such-list", 1, 0},
        {"@@QXNOSUCHVAR", 1, 0},
    };
    for (const Case& c : cases) {
        Seen s;
        // Cleared for each row, so that an error left by the row before cannot decide this one.
        engine_state->error = 0;
        EXPECT_EQ(traverse(c.path, &s), c.misses) << c.path;
        EXPECT_EQ(s.files.size(), c.files) << c.path;
        EXPECT_EQ(engine_state->error, 0) << "the report clears the error: " << c.path;
    }
}

TEST_F(PathArguments, InstalledWalkerTakesOverEveryRequest) {
    // The installed walker gets the argument as it was typed: "@@ANYTHING" arrives unexpanded, and
    // the variable need not exist. Nothing reaches remember until enable is 0.
    struct Taker : PathWalker {
        std::vector<std::string> paths;
        void walk(const char* path, walk_routine, void*) override { paths.push_back(path); }
    } taker;
    path_walker = &taker;
    Seen s;
    traverse("@@ANYTHING", &s);
    traverse("a", &s);
    taker.enable = 0;
    traverse("x", &s);
    // The pointer is global and taker is local, so it must be cleared before the test returns.
    path_walker = nullptr;
    EXPECT_EQ(taker.paths, (std::vector<std::string>{"@@ANYTHING", "a"}));
    EXPECT_EQ(s.files, (std::vector<std::string>{"|x"})) << "a disabled walker is passed by";
}

// A shortened name could stand for a different file, so the 300 characters count as one miss and
// nothing is walked.
TEST_F(PathArguments, PathTooLongForTheEngineIsReportedNotCut) {
    Seen s;
    std::string longer(300, 'a');
    EXPECT_EQ(traverse(longer.c_str(), &s), 1);
    EXPECT_TRUE(s.files.empty());
}

}  // namespace
