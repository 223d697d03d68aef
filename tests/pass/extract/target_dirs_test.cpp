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

// A name is free with no look at it only in a directory this run made, and
// only the first time the run meets it; what the run found, the directories
// it made on the way, and odd spellings are looked at.
TEST(TargetDirs, ANameIsFreeOnlyInADirectoryMadeAndOnlyOnce) {
    engine_reset();
    ScratchDir root;
    fs::create_directories(root / "found");
    const std::string r = root.path();
    EXPECT_FALSE(claim_target_name((r + "/new/sub/f").c_str()));  // the way is not built yet
    ASSERT_EQ(build_target_dirs((r + "/new/sub/f").c_str()), 0);
    ASSERT_EQ(build_target_dirs((r + "/found/g").c_str()), 0);
    EXPECT_FALSE(claim_target_name((r + "/new/sub/f").c_str()));  // met above
    EXPECT_TRUE(claim_target_name((r + "/new/sub/g").c_str()));
    EXPECT_FALSE(claim_target_name((r + "/new/sub/g").c_str()));
    EXPECT_FALSE(claim_target_name((r + "/new/SUB/G").c_str()));  // a file system may take it as the same
    EXPECT_TRUE(claim_target_name((r + "/new/h").c_str()));
    EXPECT_FALSE(claim_target_name((r + "/new/sub").c_str()));  // a directory the run made
    EXPECT_FALSE(claim_target_name((r + "/new//i").c_str()));
    EXPECT_FALSE(claim_target_name((r + "/found/g").c_str()));  // the run found it
    EXPECT_FALSE(claim_target_name((r + "/found/j").c_str()));
    forget_target_dirs();
    EXPECT_FALSE(claim_target_name((r + "/new/sub/k").c_str()));
    engine_reset();
}
