/*
 * Checks how DOS attributes are derived from a file's mode, name and type, and how setting them
 * changes the mode. It also covers the directory tests and the status query, including their
 * answers for paths that do not exist. Each test builds its own files in a scratch directory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "osdep/file_attrs.h"
#include "support/scratch_dir.h"

namespace {

// Files carry FA_ARCH and directories FA_DIREC instead. A leading dot adds FA_HIDDEN to either,
// and a missing path gives INVALID_ATTRIBUTES.
TEST(FileAttributes, DerivedFromTheStatus) {
    ScratchDir d;
    d.file("plain");
    d.file("locked");
    ::chmod((d / "locked").c_str(), 0444);
    d.file(".profile");
    d.dir("folder");
    d.dir(".config");
    struct Case {
        const char* name;
        uint32_t attributes;
    } cases[] = {
        {"plain", FA_ARCH},
        {"locked", FA_ARCH | FA_RDONLY},  // by the mode bits, even for root
        {".profile", FA_ARCH | FA_HIDDEN},
        {"folder", FA_DIREC},
        {"folder/", FA_DIREC},
        {".config", FA_DIREC | FA_HIDDEN},
        {"folder/.", FA_DIREC},  // "." itself is not a hidden name
        {"missing", INVALID_ATTRIBUTES},
    };
    for (const Case& c : cases) EXPECT_EQ(get_file_attributes((d / c.name).c_str()), c.attributes) << c.name;
}

// The trip is not reversible: 0664 becomes 0444 and then 0644, so the group's write permission
// stays lost.
TEST(FileAttributes, ReadOnlyBitMapsToOwnerWrite) {
    ScratchDir d;
    std::string f = d.file("f");
    ::chmod(f.c_str(), 0664);
    ASSERT_EQ(set_file_attributes(f.c_str(), FA_RDONLY), 1);
    struct stat s;
    ASSERT_EQ(::stat(f.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0444u) << "read-only takes write from everyone";

    ASSERT_EQ(set_file_attributes(f.c_str(), 0), 1);
    ASSERT_EQ(::stat(f.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0644u) << "clearing it gives the owner write, nothing more";
    EXPECT_EQ(get_file_attributes(f.c_str()) & FA_RDONLY, 0u);

    // Setting returns 1 on success and 0 for a missing file.
    EXPECT_EQ(set_file_attributes((d / "missing").c_str(), 0), 0);
}

// stat_is_dir needs a directory that exists, while is_dir_path also goes by spelling: a trailing
// slash, "." or ".." is enough, even for a missing path.
TEST(FileAttributes, DirectoryTests) {
    ScratchDir d;
    d.file("file");
    d.dir("dir");
    struct Case {
        std::string path;
        int stat_dir;
        int dir_path;
    } cases[] = {
        {d / "dir", 1, 1},       {d / "dir/", 1, 1},       {d / "file", 0, 0},    {d / "missing/", 0, 1},
        {d / "missing/.", 0, 1}, {d / "missing/..", 0, 1}, {d / "missing", 0, 0}, {"", 0, 0},
    };
    for (const Case& c : cases) {
        // Only zero or nonzero counts in these results, so both sides are reduced to that.
        EXPECT_EQ(stat_is_dir(c.path.c_str()) != 0, c.stat_dir != 0) << c.path;
        EXPECT_EQ(is_dir_path(c.path.c_str()) != 0, c.dir_path != 0) << c.path;
    }
}

TEST(FileAttributes, StatusOfFilesAndFailures) {
    ScratchDir d;
    std::string f = d.file("five", "12345");
    FileStatus st;
    ASSERT_EQ(file_status(f.c_str(), &st), 0);
    EXPECT_EQ(st.size, 5);
    EXPECT_TRUE(st.is_regular);
    EXPECT_FALSE(st.is_dir);
    EXPECT_GT(st.mtime, 0);
    // The same structure is used again on purpose: the 5 from the earlier query would show if a
    // failure left it untouched.
    EXPECT_EQ(file_status((d / "nope").c_str(), &st), ENOENT);
    EXPECT_EQ(st.size, 0) << "a failed query leaves nothing behind";
    // "five" is a regular file, so a path through it fails with ENOTDIR and not ENOENT.
    EXPECT_EQ(file_status((d / "five/x").c_str(), &st), ENOTDIR);
    EXPECT_EQ(path_exists(f.c_str()), 1);
    EXPECT_EQ(path_exists((d / "nope").c_str()), 0);
}

}  // namespace
