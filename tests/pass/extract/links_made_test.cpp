#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/engine_state.h"
#include "pass/target_write.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

// The way to a target is looked at once per directory while no link is
// made; a link made afterwards is seen at once, also where the directory
// that was found clean did not exist yet and the link now takes its name.
TEST(LinksMade, AWayThroughALinkOfThisRunIsSeenEvenAfterItsDirectoryWasFoundClean) {
    engine_reset();
    ScratchDir root;
    fs::create_directories(root / "real");
    fs::create_directories(root / "elsewhere");
    fs::create_symlink(root / "real", root / "first");
    note_link_made((root / "first").c_str());

    EXPECT_TRUE(through_link_made((root / "first/x").c_str()));
    EXPECT_FALSE(through_link_made((root / "real/x").c_str()));
    EXPECT_FALSE(through_link_made((root / "later/x").c_str()));  // nothing there yet
    EXPECT_FALSE(through_link_made((root / "later/y").c_str()));

    fs::create_symlink(root / "elsewhere", root / "later");
    note_link_made((root / "later").c_str());
    EXPECT_TRUE(through_link_made((root / "later/y").c_str()));
    EXPECT_FALSE(through_link_made((root / "real/y").c_str()));

    // A directory found clean spares the look at the way up to it, never at
    // what lies below it: a link made there is still found, deep down and
    // as a directory member's own name.
    fs::create_directories(root / "real/deep/er");
    fs::create_symlink(root / "elsewhere", root / "real/deep/er/link");
    note_link_made((root / "real/deep/er/link").c_str());
    EXPECT_FALSE(through_link_made((root / "real/x").c_str()));
    EXPECT_TRUE(through_link_made((root / "real/deep/er/link/x").c_str()));
    EXPECT_TRUE(through_link_made((root / "real/deep/er/link/sub/").c_str()));
    EXPECT_FALSE(through_link_made((root / "real/deep/er/x").c_str()));
    EXPECT_FALSE(through_link_made("no_directory_on_the_way"));

    // A link the destination held before the run is the user's own.
    fs::create_symlink(root / "elsewhere", root / "own");
    EXPECT_FALSE(through_link_made((root / "own/z").c_str()));
    engine_reset();
}
