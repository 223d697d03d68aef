/*
 * Checks how relative paths are turned into full ones: test_path fills a record with the full
 * name, location and status of a path, get_qualify finds the directory for a path, and
 * qualify_directory resolves a directory. Most expectations depend on the current directory, which
 * InDirectory sets for the length of a test. Failures are checked for what they leave in the
 * destination as well as for their result.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "pass/path_qualify.h"
#include "support/scratch_dir.h"

namespace {

struct Qualify : ::testing::Test {
    ScratchDir d;
    std::string before;
    void SetUp() override {
        d.file("top/file.txt");
        d.dir("top/sub");
    }
};

TEST_F(Qualify, TestPathFillsTheRecord) {
    InDirectory in(d / "top");
    // On an error fullspec is empty, but location still tells where the entry would lie. For
    // nowhere/new.txt that is top/nowhere, although nowhere does not exist either. For an existing
    // directory it is the parent, so . gives the directory above top.
    struct Case {
        std::string path;
        int error;
        std::string fullspec;
        std::string location;
    } cases[] = {
        {"file.txt", 0, d / "top/file.txt", d / "top"},
        {"./sub/../file.txt", 0, d / "top/file.txt", d / "top"},
        {"sub", 0, d / "top/sub", d / "top"},
        {"sub/", 0, d / "top/sub", d / "top"},
        {".", 0, d / "top", d.path()},
        {"new.txt", ENOENT, "", d / "top"},
        {"sub/new.txt", ENOENT, "", d / "top/sub"},
        {"nowhere/new.txt", ENOENT, "", d / "top/nowhere"},
        {"nowhere/deeper/new.txt", ENOENT, "", d / "top"},  // the holder's holder is missing too
        {d / "top/sub/x", ENOENT, "", d / "top/sub"},
        {"/no-such-entry", ENOENT, "", "/"},  // the root's separator stays
        {"file.txt/x", ENOTDIR, "", d / "top/file.txt"},
    };
    for (const Case& c : cases) {
        PATHSPEC record;
        ASSERT_EQ(test_path(&record, c.path.c_str()), &record);
        EXPECT_EQ(record.error, c.error) << c.path;
        EXPECT_EQ(std::string(record.fullspec), c.fullspec) << c.path;
        EXPECT_EQ(std::string(record.location), c.location) << c.path;
        EXPECT_EQ(record.drive, 0) << "no drives here";
        // Later rows are relative too, so a changed directory would also spoil their results.
        EXPECT_EQ(std::filesystem::current_path().string(), d / "top")
            << c.path << " left the directory changed";
    }
    PATHSPEC record;
    test_path(&record, "sub");
    EXPECT_TRUE(record.status.is_dir);
    test_path(&record, "file.txt");
    EXPECT_EQ(record.status.size, 1);
}

TEST_F(Qualify, GetQualifyFallsBackButNeverFails) {
    InDirectory in(d / "top");
    PATHSPEC record{};
    char dest[PATH_BUF] = "untouched";
    // is_dir is set by hand to choose the case: when set, the whole path is the directory to
    // enter; when clear, only the part before the last separator is, and the current directory is
    // the fallback. Both failures still return 0.
    record.status.is_dir = 1;
    EXPECT_EQ(get_qualify(&record, dest, "missing-dir"), 0);
    EXPECT_STREQ(dest, "untouched") << "a directory that cannot be entered leaves dest";
    record.status.is_dir = 0;
    EXPECT_EQ(get_qualify(&record, dest, "missing-dir/f"), 0);
    EXPECT_EQ(std::string(dest), d / "top") << "an unreachable directory part gives the current one";
    EXPECT_EQ(get_qualify(&record, dest, ""), 0);
    EXPECT_EQ(std::string(dest), d / "top");
}

TEST_F(Qualify, OverlongResultsAreAnError) {
    // A deep real directory whose qualified name is longer than the engine's paths.
    std::string deep = d.path();
    while (deep.size() < PATH_BUF + 10) deep += "/" + std::string(40, 'q');
    // Each round of the loop adds 41 characters until the path has at least PATH_BUF + 10, so it
    // cannot fit in dest however long the scratch path is.
    std::filesystem::create_directories(deep);
    InDirectory in(deep);
    PATHSPEC record{};
    char dest[PATH_BUF] = "untouched";
    EXPECT_EQ(get_qualify(&record, dest, "f"), -1);
    EXPECT_STREQ(dest, "") << "no cut-off path that names something else";
    EXPECT_EQ(qualify_directory(dest, "."), -1);
    PATHSPEC here;
    // The short argument exists and can be examined; it is only its qualified form that is too
    // long, hence an error of its own rather than ENOENT.
    test_path(&here, ".");
    EXPECT_EQ(here.error, ENAMETOOLONG) << "it exists, but cannot be named in the record";
    EXPECT_STREQ(here.fullspec, "");
}

TEST_F(Qualify, QualifyDirectory) {
    InDirectory in(d.path());
    struct Case {
        const char* dir;
        int result;
        std::string expected;  // "=" stands for untouched
    } cases[] = {
        {"top", 0, d / "top"},        {"top/", 0, d / "top"}, {"./top/./sub", 0, d / "top/sub"},
        {"top/sub/..", 0, d / "top"}, {"/", 0, "/"},          {"missing", -1, "="},
        {"top/file.txt", -1, "="},    {"", 0, "="},           {"./", 0, d.path()},
    };
    // dest is filled anew with = for each row, which tells an untouched buffer from a written one.
    // An empty dir succeeds without writing, whereas ./ yields the current directory.
    for (const Case& c : cases) {
        char dest[PATH_BUF] = "=";
        EXPECT_EQ(qualify_directory(dest, c.dir), c.result) << c.dir;
        EXPECT_EQ(std::string(dest), c.expected) << c.dir;
        EXPECT_EQ(std::filesystem::current_path().string(), d.path()) << c.dir;
    }
}

}  // namespace
