// The directory walk: what it reports, in which order, with which prefix,
// and how the routine's answers and the depth steer it.
#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "add_scratch.h"
#include "osdep/dir_search.h"
#include "pass/path_walk.h"

namespace {

// Logs the walk as text and steers it: a test puts an answer under the text of an event, and
// record returns it when that event comes.
struct Recorder {
    std::vector<std::string> events;     // "F prefix|name", "D0 path", "D1 path"
    std::map<std::string, int> answers;  // event -> answer (default 1)
};

// Turns each report into one line of text. For a directory the whole path comes in prefix, and
// visit tells the report before its contents (D0) from the one after (D1). An event without a
// prepared answer lets the walk go on.
int record(void* data, const char* prefix, dta* found) {
    auto* r = static_cast<Recorder*>(data);
    std::string event;
    if (found->attr & 0x10) {
        EXPECT_STREQ(found->name, "") << "a directory travels as its own path";
        event = std::string(found->visit ? "D1 " : "D0 ") + prefix;
    } else {
        event = std::string("F ") + prefix + "|" + found->name;
    }
    r->events.push_back(event);
    auto it = r->answers.find(event);
    return it == r->answers.end() ? WALK_GO_ON : it->second;
}

// Entries of one directory may come in any order, so events are compared as sets; order is checked
// separately where it matters.
std::set<std::string> as_set(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

// A missing event fails the test here, and the size is returned as an index that no event has.
size_t index_of(const std::vector<std::string>& v, const std::string& e) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == e) return i;
    ADD_FAILURE() << "no event " << e;
    return v.size();
}

// Every event below directory d lies between its two reports.
void expect_nested(const std::vector<std::string>& events, const std::string& d) {
    size_t first = index_of(events, "D0 " + d), second = index_of(events, "D1 " + d);
    ASSERT_LT(first, second);
    for (size_t i = 0; i < events.size(); ++i) {
        const std::string& e = events[i];
        // Drops the "F ", "D0 " or "D1 " in front. What is left lies below d when it goes on with
        // "/" (a deeper path) or "|" (a file directly in d). For "top/sub" both "top/sub/deeper"
        // and "top/sub|d.txt" count, while its own two reports do not.
        std::string path = e.substr(e.find(' ') + 1);
        bool below =
            path.compare(0, d.size() + 1, d + "/") == 0 || path.compare(0, d.size() + 1, d + "|") == 0;
        if (below) {
            EXPECT_GT(i, first) << e;
            EXPECT_LT(i, second) << e;
        }
    }
}

class PathWalk : public AddScratch {
protected:
    // The tree holds one entry for each rule tested: names in both cases, another extension, two
    // nested levels, a dot directory and a directory that looks like a text file.
    void SetUp() override {
        AddScratch::SetUp();
        file("top/a.txt");
        file("top/B.TXT");
        file("top/c.bin");
        file("top/sub/d.txt");
        file("top/sub/deeper/e.txt");
        file("top/.hidden/f.txt");
        file("top/x.txt/g.bin");  // a directory whose name matches *.txt
    }
    Recorder r;
};

TEST_F(PathWalk, DirectoryIsReportedBeforeAndAfterItsContents) {
    EXPECT_EQ(path_walk("top", DEPTH_UNLIMITED, record, &r), 1);
    std::set<std::string> expected = {"D0 top",
                                      "F top|a.txt",
                                      "F top|B.TXT",
                                      "F top|c.bin",
                                      "D0 top/sub",
                                      "F top/sub|d.txt",
                                      "D0 top/sub/deeper",
                                      "F top/sub/deeper|e.txt",
                                      "D1 top/sub/deeper",
                                      "D1 top/sub",
                                      "D0 top/x.txt",
                                      "F top/x.txt|g.bin",
                                      "D1 top/x.txt",
                                      "D0 top/.hidden",
                                      "F top/.hidden|f.txt",
                                      "D1 top/.hidden",
                                      "D1 top"};
    EXPECT_EQ(as_set(r.events), expected) << "a directory whose name begins with a dot is walked too";
    // A set hides repeats, so the count is compared too: five directories reported twice and seven
    // files once make 17 events.
    EXPECT_EQ(r.events.size(), expected.size());
    EXPECT_EQ(r.events.front(), "D0 top");
    EXPECT_EQ(r.events.back(), "D1 top");
    expect_nested(r.events, "top/sub");
    expect_nested(r.events, "top/sub/deeper");
    expect_nested(r.events, "top/x.txt");
    expect_nested(r.events, "top/.hidden");
}

// WALK_NO_DESCEND skips one directory with its closing report, and the rest goes on. WALK_STOP
// ends everything at once, so not even "D1 top" follows. Both still return 1, because the path
// itself was found.
TEST_F(PathWalk, AnswersSteerTheWalk) {
    r.answers["D0 top/sub"] = WALK_NO_DESCEND;
    EXPECT_EQ(path_walk("top", DEPTH_UNLIMITED, record, &r), 1);
    for (const std::string& e : r.events) EXPECT_EQ(e.find("top/sub/"), std::string::npos) << e;
    EXPECT_EQ(as_set(r.events).count("D1 top/sub"), 0u) << "no second report after no-descend";
    EXPECT_EQ(as_set(r.events).count("D0 top/sub"), 1u);

    Recorder stop;
    stop.answers["D0 top"] = WALK_STOP;
    EXPECT_EQ(path_walk("top", DEPTH_UNLIMITED, record, &stop), 1);
    EXPECT_EQ(stop.events, std::vector<std::string>{"D0 top"});
}

// The stop comes three directories deep. It has to pass up through each open listing, so no
// closing report follows for deeper, sub or top.
TEST_F(PathWalk, StopInsideANestedListingEndsEveryListing) {
    r.answers["F top/sub/deeper|e.txt"] = WALK_STOP;
    path_walk("top", DEPTH_UNLIMITED, record, &r);
    EXPECT_EQ(r.events.back(), "F top/sub/deeper|e.txt");
    EXPECT_EQ(as_set(r.events).count("D1 top"), 0u);
}

// The pattern is held only against the names directly in top. A directory that matches is walked
// whole, which is why g.bin is reported although it does not fit "*.txt".
TEST_F(PathWalk, PatternMatchesFilesAndWholeDirectories) {
    EXPECT_EQ(path_walk("top/*.txt", DEPTH_UNLIMITED, record, &r), 1);
    std::set<std::string> expected = {"F top|a.txt", "F top|B.TXT", "D0 top/x.txt", "F top/x.txt|g.bin",
                                      "D1 top/x.txt"};
    EXPECT_EQ(as_set(r.events), expected) << "case-blind pattern; sub does not match and is not entered";
}

TEST_F(PathWalk, WhatEachKindOfPathStandsFor) {
    struct Case {
        const char* path;
        int32_t depth;
        std::set<std::string> events;
    };
    // Depth counts the levels that are opened. With 1, top/sub is listed and deeper gets its two
    // reports, but e.txt is not reached; with 0 not even top/sub is listed.
    const Case cases[] = {
        {"top/a.txt", DEPTH_UNLIMITED, {"F top|a.txt"}},
        {"top/?.bin", DEPTH_UNLIMITED, {"F top|c.bin"}},
        // A path ending in a separator stands for the contents alone.
        {"top/sub/",
         DEPTH_UNLIMITED,
         {"F top/sub|d.txt", "D0 top/sub/deeper", "F top/sub/deeper|e.txt", "D1 top/sub/deeper"}},
        // Depth 1: the directory and what lies directly in it.
        {"top/sub",
         1,
         {"D0 top/sub", "F top/sub|d.txt", "D0 top/sub/deeper", "D1 top/sub/deeper", "D1 top/sub"}},
        {"top/sub", 0, {"D0 top/sub", "D1 top/sub"}},
    };
    for (const Case& c : cases) {
        Recorder rec;
        EXPECT_EQ(path_walk(c.path, c.depth, record, &rec), 1) << c.path;
        EXPECT_EQ(as_set(rec.events), c.events) << c.path;
    }
}

// Finding nothing gives 0 with ENOENT and no events at all. "top/A.TXT" misses although the
// pattern "*.txt" ignores case, and a separator at the end asks for a directory, so "e.txt/" fails
// too.
TEST_F(PathWalk, PathsThatFindNothing) {
    // A name typed without wildcards is that file: names differ by case here.
    for (const char* path : {"missing", "top/*.zip", "top/A.TXT", "nodir/", "top/sub/deeper/e.txt/"}) {
        Recorder rec;
        // Cleared first, so that an ENOENT left from the row before cannot satisfy the check.
        errno = 0;
        EXPECT_EQ(path_walk(path, DEPTH_UNLIMITED, record, &rec), 0) << path;
        EXPECT_EQ(errno, ENOENT) << path;
        EXPECT_TRUE(rec.events.empty()) << path;
    }
}

// "." behaves like a path with a separator at the end: no reports for itself, only for its
// contents. The dot stays in front, so deeper arrives as "./deeper".
TEST_F(PathWalk, DotWalksTheContentsWithDotAsPrefix) {
    ASSERT_EQ(::chdir("top/sub"), 0);
    EXPECT_EQ(traverse_one_path(".", record, &r), 1);
    std::set<std::string> expected = {"F .|d.txt", "D0 ./deeper", "F ./deeper|e.txt", "D1 ./deeper"};
    EXPECT_EQ(as_set(r.events), expected);
}

// The result says whether the path was found, not whether anything was reported: "empty/" gives 1
// with no events.
TEST_F(PathWalk, EmptyDirectoryCountsAsFound) {
    dir("empty");
    EXPECT_EQ(path_walk("empty", DEPTH_UNLIMITED, record, &r), 1);
    EXPECT_EQ(r.events, (std::vector<std::string>{"D0 empty", "D1 empty"}));
    Recorder contents;
    EXPECT_EQ(path_walk("empty/", DEPTH_UNLIMITED, record, &contents), 1);
    EXPECT_TRUE(contents.events.empty());
}

TEST_F(PathWalk, CallerSearchRecordSurvivesTheWalk) {
    // A listing of the caller's own must find its place again afterwards.
    char name[256];
    // One file fits, c.bin, so the search is open but has nothing more to give. The walk runs
    // searches of its own and must put the current record back; otherwise find_next would go on in
    // the wrong listing.
    ASSERT_EQ(find_first("top/*.bin", name, nullptr), 1);
    // A copy by value, since the walk may write to the current record itself.
    dta before = *current_dta();
    path_walk("top", DEPTH_UNLIMITED, record, &r);
    EXPECT_STREQ(current_dta()->name, before.name);
    EXPECT_EQ(current_dta()->handle, before.handle);
    EXPECT_EQ(find_next(name, nullptr), 0) << "the caller's search goes on where it was";
}

}  // namespace
