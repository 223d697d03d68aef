#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/engine_state.h"
#include "pass/target_dirs.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

// The way to a target is made once; a directory known to the run is not
// looked at again (one removed meanwhile stays gone until the run forgets
// what it knew), and a way below a known directory makes only what is new.
TEST(TargetDirs, TheWayIsMadeOnceAndAgainOnlyWhenForgotten) {
    engine_reset();
    ScratchDir root;
    EXPECT_EQ(build_target_dirs((root / "a/b/c/file").c_str()), 0);
    EXPECT_TRUE(fs::is_directory(root / "a/b/c"));
    EXPECT_EQ(build_target_dirs((root / "a/b/d/e/").c_str()), 0);  // a directory's own name
    EXPECT_TRUE(fs::is_directory(root / "a/b/d/e"));

    fs::remove_all(root / "a/b/c");
    EXPECT_EQ(build_target_dirs((root / "a/b/c/other").c_str()), 0);
    EXPECT_FALSE(fs::exists(root / "a/b/c"));
    forget_target_dirs();
    EXPECT_EQ(build_target_dirs((root / "a/b/c/other").c_str()), 0);
    EXPECT_TRUE(fs::is_directory(root / "a/b/c"));

    // A file where a directory must go stops the way.
    std::ofstream(root / "a/plain") << "x";
    EXPECT_EQ(build_target_dirs((root / "a/plain/inside/f").c_str()), 1);
    EXPECT_FALSE(fs::exists(root / "a/plain/inside"));
    EXPECT_EQ(build_target_dirs("in_the_current_directory"), 0);
    engine_reset();
}
