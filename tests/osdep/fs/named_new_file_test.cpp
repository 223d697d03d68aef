#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "osdep/named_new_file.h"
#include "support/file_bytes.h"
#include "support/scratch_dir.h"

// A new target takes only a free name: a file there, or a link (even one
// that leads nowhere), keeps it, and nothing is written through the link.
TEST(NamedNewFile, TakesOnlyAFreeNameAndNeverFollowsALink) {
    ScratchDir root;
    const auto dir = std::filesystem::path(root.path());
    const std::string target = (dir / "file").string();
    const int fd = create_named_new_file(target.c_str());
    if (fd < 0 && errno == ENOSYS) GTEST_SKIP() << "no such files here";
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "whole", 5), 5);
    ::close(fd);
    EXPECT_EQ(read_file(target), "whole");

    errno = 0;
    EXPECT_LT(create_named_new_file(target.c_str()), 0);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(target), "whole");

    const std::string link = (dir / "link").string();
    const std::string beyond = (dir / "beyond").string();
    std::filesystem::create_symlink(beyond, link);
    errno = 0;
    EXPECT_LT(create_named_new_file(link.c_str()), 0);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(std::filesystem::exists(beyond));
}
