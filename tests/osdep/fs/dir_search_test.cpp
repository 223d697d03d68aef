/*
 * Runs directory searches over a small scratch tree and checks which names they yield and what
 * they record about an entry. A search starts with find_first and goes on with find_next until it
 * returns 0. Its state sits in one current record, reached through current_dta, so a search inside
 * another has to save and restore it. Symbolic links are checked both under a pattern and by exact
 * name.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <set>
#include <string>

#include "osdep/dir_search.h"
#include "osdep/dos_dates.h"
#include "osdep/file_attrs.h"
#include "support/scratch_dir.h"

namespace {

// Every name one search yields.
std::set<std::string> listing(const std::string& search) {
    // A set makes the comparison independent of the order in which the file system returns
    // entries.
    std::set<std::string> names;
    char name[PATH_BUF];
    for (int more = find_first(search.c_str(), name, nullptr); more; more = find_next(name, nullptr))
        names.insert(name);
    return names;
}

// The tree holds names that differ in case, extension and leading dot, and a directory whose name
// looks like a text file. a.txt has five bytes, which the size check relies on.
struct DirSearch : ::testing::Test {
    ScratchDir d;
    void SetUp() override {
        d.file("a.txt", "12345");
        d.file("b.TXT");
        d.file("c.dat");
        d.file("noext");
        d.file(".hidden");
        d.dir("sub.txt");
        d.file("sub.txt/inner.txt");
    }
};

// Patterns follow DOS habits: "*.*" also takes names without a dot, such as noext, and so equals
// "*". The "." and ".." entries are listed as well.
TEST_F(DirSearch, PatternsSelectNames) {
    using Names = std::set<std::string>;
    struct Case {
        const char* pattern;
        Names expected;
    } cases[] = {
        {"*.txt", {"a.txt", "b.TXT", "sub.txt"}},  // without regard to case, directories too
        {"?.dat", {"c.dat"}},
        {"*.*", {".", "..", ".hidden", "a.txt", "b.TXT", "c.dat", "noext", "sub.txt"}},
        {"*", {".", "..", ".hidden", "a.txt", "b.TXT", "c.dat", "noext", "sub.txt"}},
        {"*.zip", {}},
        {"c.dat", {"c.dat"}},
        {"missing", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(listing(d / c.pattern), c.expected) << c.pattern;
    EXPECT_EQ(listing(d.path() + "/nowhere/*.*"), Names{});
    EXPECT_EQ(current_dta()->handle, nullptr) << "a finished search is closed";
}

TEST_F(DirSearch, RecordDescribesTheEntry) {
    struct utimbuf times {};
    // A known time is set so that the record can be compared with exact values.
    times.modtime = 835000000;  // mid-1996
    times.actime = times.modtime;
    ASSERT_EQ(::utime((d / "a.txt").c_str(), &times), 0);

    char name[PATH_BUF];
    uint32_t attr = 0;
    ASSERT_EQ(find_first((d / "a.txt").c_str(), name, &attr), 1);
    EXPECT_STREQ(name, "a.txt");
    EXPECT_EQ(attr, FA_ARCH);
    uint32_t a = 0, t = 0, s = 0;
    // find_info takes no name: it reports on the entry the current search has just found, so it
    // must come before the next find_next.
    find_info(&a, &t, &s);
    EXPECT_EQ(a, FA_ARCH);
    EXPECT_EQ(s, 5u);
    // Both sides use the same local zone, so the test needs no fixed one.
    EXPECT_EQ(t, pack_dos_time(835000000));
    EXPECT_EQ(current_dta()->ffblk.time_write, 835000000);
    EXPECT_EQ(find_next(name, &attr), 0) << "a named entry is a search of one";

    ASSERT_EQ(find_first((d / "sub.txt").c_str(), name, &attr), 1);
    EXPECT_EQ(attr & FA_DIREC, FA_DIREC);
    // This search was not run to its end with find_next, so it is closed by hand.
    find_close();
}

// Lists a subdirectory in the middle of an outer listing. The outer search must still yield all
// three names after the inner one has used the shared record.
TEST_F(DirSearch, NestedListingKeepsTheOuterOne) {
    char name[PATH_BUF];
    std::set<std::string> outer, inner;
    for (int more = find_first((d / "*.txt").c_str(), name, nullptr); more; more = find_next(name, nullptr)) {
        outer.insert(name);
        if (current_dta()->attr & FA_DIREC) {
            // Saved before the inner find_first, which would otherwise take over the state that
            // the outer find_next continues from.
            dta saved = save_search();
            char deeper[PATH_BUF];
            for (int m = find_first((d / "sub.txt/*.*").c_str(), deeper, nullptr); m;
                 m = find_next(deeper, nullptr))
                inner.insert(deeper);
            restore_search(saved);
        }
    }
    EXPECT_EQ(outer, (std::set<std::string>{"a.txt", "b.TXT", "sub.txt"}));
    EXPECT_EQ(inner, (std::set<std::string>{".", "..", "inner.txt"}));
}

TEST_F(DirSearch, LinksToDirectoriesAreNotListed) {
    // This link leads back to the directory being listed, the case that would make a recursive
    // walk endless.
    ASSERT_EQ(::symlink(d.path().c_str(), (d / "loop").c_str()), 0);
    ASSERT_EQ(::symlink((d / "a.txt").c_str(), (d / "alias").c_str()), 0);
    ASSERT_EQ(::symlink((d / "gone").c_str(), (d / "dangling").c_str()), 0);
    std::set<std::string> names = listing(d / "*");
    EXPECT_EQ(names.count("loop"), 0u) << "a walk through it would never end";
    EXPECT_EQ(names.count("dangling"), 0u);
    EXPECT_EQ(names.count("alias"), 1u) << "a link to a file stands for the file";
    EXPECT_EQ(listing(d / "loop"), std::set<std::string>{"loop"}) << "named on its own it is followed";
}

}  // namespace
