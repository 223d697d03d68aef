#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "osdep/unnamed_file.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

// A new file shows under its name only once it is named, whole; a name
// that is taken meanwhile keeps its own file, and nothing of the unnamed
// one is left once it is closed.
TEST(UnnamedFile, ShowsOnlyWhenNamedAndNeverOverAnother) {
    ScratchDir root;
    const auto dir = std::filesystem::path(root.path());
    const std::string target = (dir / "file").string();
    const int fd = create_unnamed_file(target.c_str());
    if (fd < 0 && errno == ENOSYS) GTEST_SKIP() << "no unnamed files here";
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "whole", 5), 5);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    ASSERT_EQ(name_unnamed_file(fd, target.c_str()), 0);
    ::close(fd);
    EXPECT_EQ(read_file(target), "whole");

    const int second = create_unnamed_file(target.c_str());
    ASSERT_GE(second, 0);
    ASSERT_EQ(::write(second, "other", 5), 5);
    EXPECT_EQ(name_unnamed_file(second, target.c_str()), EEXIST);
    ::close(second);
    EXPECT_EQ(read_file(target), "whole");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
              1);
}
