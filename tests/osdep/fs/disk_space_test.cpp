/*
 * Checks the free space and allocation unit reported for an existing directory, for a file not yet
 * created in it, and for a place that does not exist. disk_free_bytes gives the full 64-bit
 * amount, and disk_free the same question in 32 bits.
 */
#include <gtest/gtest.h>

#include <string>

#include "osdep/disk_space.h"
#include "support/scratch_dir.h"

namespace {

TEST(DiskSpace, FreeBytesOfADirectory) {
    ScratchDir d;
    uint32_t cluster = 0;
    uint64_t free_dir = disk_free_bytes((d.path() + "/").c_str(), &cluster);
    EXPECT_GT(free_dir, 0u) << "the test's own temporary directory has room";
    ASSERT_GT(cluster, 0u);
    // A power of two has one bit set, so it shares none with the number below it: 4096 & 4095 is
    // 0.
    EXPECT_EQ(cluster & (cluster - 1), 0u) << "an allocation unit is a power of two";
    EXPECT_EQ(free_dir % cluster, 0u) << "free space is counted in whole units";

    // A file that is not there yet is asked about through its directory.
    uint32_t c2 = 0;
    uint64_t free_file = disk_free_bytes((d / "archive.tar").c_str(), &c2);
    // The unit is compared exactly but the free space is not, as other programs may change it
    // between two calls.
    EXPECT_EQ(c2, cluster);
    EXPECT_GT(free_file, 0u);
    // The unit may be left out by passing null.
    EXPECT_EQ(disk_free_bytes((d / "archive.tar").c_str(), nullptr) > 0, true);

    uint32_t c3 = 0;
    uint32_t small = disk_free((d / "archive.tar").c_str(), &c3);
    EXPECT_EQ(c3, cluster);
    EXPECT_EQ(small, free_file > DISK_FREE_LIMIT ? DISK_FREE_LIMIT : free_file) << "cut, never wrapped";
}

TEST(DiskSpace, UnknownPlaceReportsNothingFree) {
    uint32_t cluster = 0;
    EXPECT_EQ(disk_free_bytes("/no/such/place/archive.tar", &cluster), 0u);
    EXPECT_EQ(cluster, DEFAULT_CLUSTER) << "never 0: callers divide by it";
    // Cleared again, so the next check sees what disk_free itself stores.
    cluster = 0;
    EXPECT_EQ(disk_free("/no/such/place/archive.tar", &cluster), 0u);
    EXPECT_EQ(cluster, DEFAULT_CLUSTER);
}

}  // namespace
