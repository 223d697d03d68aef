/*
 * Table-driven checks of the path helpers: joining, splitting into directory and name, dropping
 * dot segments, wildcard matching, cutting a command line into words and spotting reserved device
 * names. The helpers that rewrite text work on a local buffer, which is filled from the case,
 * handed over and then compared with the expected text. Join and split cases are written with
 * backslashes and converted to the platform's separator first. Where drive letters change the
 * answer, HAS_DRIVES picks the expectation.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "osdep/paths.h"
#include "osdep/reserved_names.h"

namespace {

// Writes the test's "\" as the platform's separator, so that the cases read
// the same on both platforms.
std::string sep(std::string s) {
    // A forward slash in a case is left as it is, so the rows written with "/" test that separator
    // on both platforms.
    for (char& c : s)
        if (c == '\\') c = PATH_SEP;
    return s;
}

// Exactly one separator ends up between the parts, and one that is already there is kept, from
// whichever side it comes. An empty directory adds none, while an empty name still leaves "a\".
TEST(JoinPath, Table) {
    struct Case {
        const char* dir;
        const char* name;
        const char* result;
    } cases[] = {
        {"a", "b", "a\\b"},
        {"a\\", "\\b", "a\\b"},
        {"a/", "b", "a/b"},
        {"a", "/b", "a/b"},
        {"", "b", "b"},
        {"a", "", "a\\"},
        {"a\\x", "y\\z", "a\\x\\y\\z"},
    };
    for (const Case& c : cases) {
        char buf[PATH_BUF];
        std::strcpy(buf, sep(c.dir).c_str());
        EXPECT_EQ(join_path(buf, sep(c.name).c_str()), 0);
        EXPECT_EQ(std::string(buf), sep(c.result)) << c.dir << " + " << c.name;
    }
}

// With drives, "C:b" is relative to the current directory of that drive, so a separator would
// change its meaning. Without them "C:" is an ordinary directory name.
TEST(JoinPath, DrivesOnlyWhereThePlatformHasThem) {
    char buf[PATH_BUF] = "C:";
    join_path(buf, "b");
    EXPECT_STREQ(buf, HAS_DRIVES ? "C:b" : "C:/b");
}

TEST(JoinPath, NeverWritesPastTheBuffer) {
    char buf[16] = "0123456789";
    // 10 characters, a separator, 5 more and the terminator need 17 bytes, one too many. With
    // "abcd" it is exactly 16.
    EXPECT_EQ(join_path(buf, "abcde", sizeof buf), -1);
    EXPECT_STREQ(buf, "0123456789") << "a result that does not fit leaves the directory alone";
    EXPECT_EQ(join_path(buf, "abcd", sizeof buf), 0);
    EXPECT_EQ(std::strlen(buf), 15u);
    char empty[4] = "";
    EXPECT_EQ(join_path(empty, "abcd", sizeof empty), -1);
}

// A final ".." belongs to the directory, not the name, and the root keeps its separator.
TEST(DirSplit, Table) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
    } cases[] = {
        {"\\x", "\\", "x"},     {"a\\b\\c", "a\\b", "c"}, {"a/b", "a", "b"}, {"name", "", "name"},
        {"a\\..", "a\\..", ""}, {"..", "..", ""},         {"a\\", "a", ""},
    };
    for (const Case& c : cases) {
        // The junk shows that an empty part is really written: "name" must clear dir.
        char dir[PATH_BUF] = "junk", name[PATH_BUF] = "junk";
        dirsplit(sep(c.path).c_str(), dir, name);
        EXPECT_EQ(std::string(dir), sep(c.dir)) << c.path;
        EXPECT_EQ(std::string(name), sep(c.name)) << c.path;
    }
    char dir[8] = "keep", name[8] = "keep";
    dirsplit("", dir, name);
    EXPECT_STREQ(dir, "keep");
    EXPECT_STREQ(name, "keep");
}

TEST(DirSplit, DriveForms) {
    char dir[PATH_BUF], name[PATH_BUF];
    dirsplit("C:x", dir, name);
    if (HAS_DRIVES) {
        EXPECT_STREQ(dir, "C:");
        EXPECT_STREQ(name, "x");
        dirsplit("C:\\x", dir, name);
        EXPECT_STREQ(dir, "C:\\");
        dirsplit("C:", dir, name);
        EXPECT_STREQ(dir, "C:");
        EXPECT_STREQ(name, "");
    } else {
        EXPECT_STREQ(dir, "");
        EXPECT_STREQ(name, "C:x");
    }
}

TEST(RemoveDotSegments, Table) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {".\\a\\.\\b", "a\\b"}, {"..\\a", "..\\a"}, {"a\\..\\b", "a\\..\\b"},
        {"./././x", "x"},       {"a.\\b", "a.\\b"}, {".", "."},
    };
    for (const Case& c : cases) {
        char buf[PATH_BUF];
        // Not converted by sep, so both separators have to be understood on either platform. Only
        // "." segments go; ".." stays, and so does a path that is nothing but ".".
        std::strcpy(buf, c.in);
        remove_dot_segments(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

// Matching ignores case. "*" may take nothing, "?" takes exactly one character, and "*.*" needs a
// real dot. For "*a" against "banana" the star has to reach past the first two a's.
TEST(Wildcards, Table) {
    struct Case {
        const char* pattern;
        const char* name;
        int match;
    } cases[] = {
        {"*.TXT", "read.me.txt", 1},
        {"a?c", "ac", 0},
        {"a?c", "abc", 1},
        {"*", "", 1},
        {"*", "anything", 1},
        {"*.*", "noext", 0},
        {"*.*", "a.b", 1},
        {"", "", 1},
        {"?", "", 0},
        {"a*b*c", "aXbYc", 1},
        {"a*b*c", "aXbY", 0},
        {"*a", "banana", 1},
        {"README", "readme", 1},
        {"x*", "x", 1},
        {"a*", "*", 0},
        {"*", "*", 1},
        {"?", "?", 1},
        {"f*.c", "foo.cpp", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
    EXPECT_EQ(has_wildcards("a*"), 1);
    EXPECT_EQ(has_wildcards("a?"), 1);
    EXPECT_EQ(has_wildcards("plain"), 0);
}

// Quotes group and vanish, joining what touches them; a backslash escapes only a quote here, and
// an unclosed quote runs to the end of the line.
TEST(SplitCommandLine, Table) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a \"b c\"d e\\\"f", {"a", "b cd", "e\"f"}},
        {"one", {"one"}},
        {"  lead  trail  ", {"lead", "trail"}},
        {"\"\"", {""}},
        {"a\\b c", {"a\\b", "c"}},
        {"x\"unterminated y", {"xunterminated y"}},
    };
    for (const Case& c : cases) {
        char buf[PATH_BUF];
        std::strcpy(buf, c.line);
        char* words[16];
        int n = split_command_line(words, 16, buf);
        ASSERT_EQ(n, static_cast<int>(c.words.size())) << c.line;
        for (int i = 0; i < n; ++i) EXPECT_EQ(words[i], c.words[i]) << c.line;
        EXPECT_STREQ(words[n], "") << "the table ends with an empty entry";
    }
}

TEST(SplitCommandLine, WordTableIsNeverOverrun) {
    char buf[64] = "a b c d e f g h";
    char* words[4];
    // Eight words meet four slots: three are stored, and the last slot is kept for the empty end
    // entry.
    EXPECT_EQ(split_command_line(words, 4, buf), 3);
    EXPECT_STREQ(words[3], "");
}

TEST(Separators, BothCount) {
    EXPECT_EQ(is_path_separator('/'), 1);
    EXPECT_EQ(is_path_separator('\\'), 1);
    EXPECT_EQ(is_path_separator(':'), 0);
}

}  // namespace

// The part before the first dot decides, without its trailing spaces and in either case. A name
// ending in a dot or space is reserved too, except "." and "..".
TEST(ReservedDeviceNames, TheRuleOnEveryBuild) {
    struct Case {
        const char* name;
        bool reserved;
    } cases[] = {
        {"CON", true},        {"con", true},       {"aux.txt", true},
        {"Nul.tar.gz", true}, {"PRN", true},       {"COM1", true},
        {"lpt9.log", true},   {"com5 .txt", true}, {"name.", true},
        {"name ", true},      {"COM0", false},     {"COM10", false},
        {"LPT", false},       {"console", false},  {"auxiliary.txt", false},
        {"xcon", false},      {".", false},        {"..", false},
        {"", false},          {".con", false},     {"a.b", false},
        {"CON1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_reserved_device_name(c.name, std::strlen(c.name)), c.reserved) << c.name;
}
