/*
 * Drives build_path_dirs, which makes the directories leading to a path's last part, and build_dir
 * against real directories in a scratch tree. A recording host collects what the engine prints, so
 * a test can demand silence or one exact message. Outcomes are checked on disk as well as by
 * return value, which is 0 on success and 1 when a file blocks the way.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "archive/engine_init.h"
#include "core/engine.h"
#include "pass/path_qualify.h"
#include "support/recording_host.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

struct BuildDirs : ::testing::Test {
    ScratchDir d;
    RecordingHost host;
    void SetUp() override {
        engine_init();
        set_host(&host);
    }
    void TearDown() override { engine_init(); }
};

TEST_F(BuildDirs, CreatesEachMissingDirectoryOnTheWay) {
    EXPECT_EQ(build_path_dirs((d / "a/b/c.txt").c_str()), 0);
    EXPECT_TRUE(fs::is_directory(d / "a/b"));
    EXPECT_FALSE(fs::exists(d / "a/b/c.txt")) << "the name part is not a directory";

    // The trailing separator makes d a directory part too, whereas c.txt above was left as a mere
    // name.
    EXPECT_EQ(build_path_dirs((d / "a/b/c/d/").c_str()), 0) << "existing ones are passed";
    EXPECT_TRUE(fs::is_directory(d / "a/b/c/d"));

    EXPECT_EQ(build_path_dirs((d.path() + "\\x\\y.txt").c_str()), 0);
    EXPECT_TRUE(fs::is_directory(d / "x")) << "\\ separates here as well";

    EXPECT_EQ(build_path_dirs((d / "p//q/f").c_str()), 0);
    EXPECT_TRUE(fs::is_directory(d / "p/q"));
    EXPECT_EQ(host.printed, "");
}

TEST_F(BuildDirs, BareNamesAndRelativePaths) {
    InDirectory in(d.path());
    EXPECT_EQ(build_path_dirs("file.txt"), 0);
    EXPECT_EQ(build_path_dirs("/"), 0) << "never the root";
    EXPECT_EQ(build_path_dirs("rel/sub/f"), 0);
    EXPECT_TRUE(fs::is_directory(d / "rel/sub"));
    // The single entry is rel: neither file.txt nor anything for the root call may appear beside
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()), 1);
}

TEST_F(BuildDirs, AFileInTheWayIsReported) {
    d.file("blocker");
    // The message has to name blocker, the part that is no directory, rather than inner, which
    // could not be made beneath it.
    std::string target = d / "blocker/inner/f.txt";
    EXPECT_EQ(build_path_dirs(target.c_str()), 1);
    // The engine's text, then the system's reason.
    EXPECT_EQ(host.printed,
              "Error constructing ==> " + (d / "blocker") + ": " + std::strerror(ENOTDIR) + "\n");
    EXPECT_TRUE(fs::is_regular_file(d / "blocker")) << "the file is left alone";
    EXPECT_NE(build_dir((d / "blocker").c_str()), 0);
    EXPECT_EQ(build_dir(d.path().c_str()), 0);
}

}  // namespace
