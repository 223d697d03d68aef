#include <gtest/gtest.h>

#include <string>

#include "core/name_hashes.h"

// A name is met in any spelling a case-blind file system takes as the
// same: letters' case, runs of separators, a last separator.
TEST(NameHashes, SpellingsOfOneNameMeet) {
    NameHashes names;
    EXPECT_FALSE(names.contains("out/Dir/File.h"));
    names.insert("out/Dir/File.h");
    for (const char* same : {"out/Dir/File.h", "OUT/dir/file.H", "out//Dir///File.h", "out/Dir/File.h/"})
        EXPECT_TRUE(names.contains(same)) << same;
    for (const char* other : {"out/Dir/File.hh", "out/DirFile.h", "/out/Dir/File.h", "out/Dir"})
        EXPECT_FALSE(names.contains(other)) << other;
    names.insert("OUT/DIR/FILE.H");
    EXPECT_EQ(names.size(), 1u);
    names.clear();
    EXPECT_FALSE(names.contains("out/Dir/File.h"));
}

// Every name stays met as the table grows past its first slots.
TEST(NameHashes, NothingIsLostAsTheTableGrows) {
    NameHashes names;
    for (int i = 0; i < 20000; ++i) names.insert(("d/" + std::to_string(i)).c_str());
    EXPECT_EQ(names.size(), 20000u);
    for (int i = 0; i < 20000; ++i) ASSERT_TRUE(names.contains(("d/" + std::to_string(i)).c_str())) << i;
    int strangers = 0;
    for (int i = 20000; i < 40000; ++i) strangers += names.contains(("d/" + std::to_string(i)).c_str());
    EXPECT_EQ(strangers, 0);
}
