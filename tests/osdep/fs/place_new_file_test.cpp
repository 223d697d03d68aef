#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "osdep/file_identity.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

// A new file takes a free name; a taken one (a file, a link, a directory)
// is refused, and both files stay as they were.
TEST(PlaceNewFile, TakesOnlyAFreeName) {
    ScratchDir root;
    const auto dir = std::filesystem::path(root.path());
    write_file(dir / "new", "new bytes");
    ASSERT_EQ(place_new_file((dir / "new").c_str(), (dir / "free").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));
    EXPECT_EQ(read_file(dir / "free"), "new bytes");

    write_file(dir / "again", "again");
    EXPECT_EQ(place_new_file((dir / "again").c_str(), (dir / "free").c_str()), EEXIST);
    EXPECT_EQ(read_file(dir / "free"), "new bytes");
    EXPECT_EQ(read_file(dir / "again"), "again");
    std::filesystem::create_directory(dir / "sub");
    EXPECT_EQ(place_new_file((dir / "again").c_str(), (dir / "sub").c_str()), EEXIST);
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    EXPECT_EQ(place_new_file((dir / "again").c_str(), (dir / "dangling").c_str()), EEXIST);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling"));
    EXPECT_EQ(read_file(dir / "again"), "again");
}
