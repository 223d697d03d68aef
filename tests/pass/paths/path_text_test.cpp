/*
 * Runs tables of paths through helpers that work on path text alone, without any file being
 * created. Both separators are accepted throughout. path_only and strip_trailing_separator edit
 * their argument in place, so their cases are copied from the literal into a local buffer first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "osdep/path_text.h"

namespace {

TEST(PathText, PathOnly) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"a\\b\\c.txt", "a\\b"},
        {"a/b/c.txt", "a/b"},
        {"\\x", ""},
        {"/x", ""},
        {"name", ""},
        {"a/b/", "a/b"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char buf[64];
        std::strcpy(buf, c.path);
        path_only(buf);
        EXPECT_STREQ(buf, c.expected) << c.path;
    }
}

// A last part of exactly . or .. counts as a directory, while a/.b and a/b. merely contain a dot
// and do not.
TEST(PathText, PathNameIsDir) {
    struct Case {
        const char* path;
        int expected;
    } cases[] = {
        {"a\\b\\", 1}, {"a/b/", 1}, {"a/.", 1},  {"a/..", 1}, {".", 1}, {"..", 1},
        {"a\\b", 0},   {"a/.b", 0}, {"a/b.", 0}, {"x", 0},    {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pathnameisdir(c.path), c.expected) << c.path;
}

// One separator goes at most, so a// becomes a/, and a lone / stays because it is the root.
TEST(PathText, StripTrailingSeparator) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"a/b/", "a/b"}, {"a\\b\\", "a\\b"}, {"a//", "a/"}, {"a", "a"}, {"/", "/"}, {"", ""},
    };
    for (const Case& c : cases) {
        char buf[64];
        std::strcpy(buf, c.path);
        strip_trailing_separator(buf);
        EXPECT_STREQ(buf, c.expected) << c.path;
    }
}

TEST(PathText, HasExtension) {
    struct Case {
        const char* path;
        const char* ext;
        int expected;
        const char* upper;
    } cases[] = {
        {"setup.EXE", "exe", 1, "EXE"}, {"a.tar.gz", "gz", 1, "GZ"},     {"a.tar.gz", "tar", 0, "GZ"},
        {"noext", "", 0, ""},           {"dir.d/file", "d/file", 0, ""}, {"trailing.", "", 1, ""},
    };
    for (const Case& c : cases) {
        // Starting from junk proves that out is written even when there is no extension. It
        // receives the real extension in upper case whether or not ext matches: a.tar.gz asked for
        // tar gives 0 and GZ.
        char out[256] = "junk";
        EXPECT_EQ(has_extension(c.path, c.ext, out), c.expected) << c.path;
        EXPECT_STREQ(out, c.upper) << c.path;
        EXPECT_EQ(has_extension(c.path, c.ext, nullptr), c.expected) << c.path;
    }
}

}  // namespace
