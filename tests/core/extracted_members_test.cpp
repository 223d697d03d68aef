#include <gtest/gtest.h>

#include <string>

#include "core/extracted_members.h"

namespace {

std::string found(const ExtractedMembers& m, const std::string& key) {
    std::string path = "(none)";
    m.find(key, &path);
    return path;
}

}  // namespace

// A key finds the path it was noted with, whether or not the path has the
// start the others share, and a later note of the key takes its place.
TEST(ExtractedMembers, KeysFindTheirPaths) {
    ExtractedMembers m;
    EXPECT_EQ(found(m, "a"), "(none)");
    m.note("dir/a.txt", "/dest/dir/a.txt");
    m.note("b", "/dest/b");
    m.note("c", "/elsewhere/c");  // a path of another start
    m.note("C", "/dest/C");       // keys are told apart by case
    m.note("", "/dest/");
    EXPECT_EQ(found(m, "dir/a.txt"), "/dest/dir/a.txt");
    EXPECT_EQ(found(m, "b"), "/dest/b");
    EXPECT_EQ(found(m, "c"), "/elsewhere/c");
    EXPECT_EQ(found(m, "C"), "/dest/C");
    EXPECT_EQ(found(m, ""), "/dest/");
    EXPECT_EQ(found(m, "dir/a"), "(none)");
    m.note("b", "/dest/again/b");
    EXPECT_EQ(found(m, "b"), "/dest/again/b");
    EXPECT_EQ(m.size(), 5u);
    m.clear();
    EXPECT_EQ(found(m, "b"), "(none)");
    EXPECT_EQ(m.size(), 0u);
    // After a clear the start is found anew.
    m.note("x/y", "out\\x\\y");
    EXPECT_EQ(found(m, "x/y"), "out\\x\\y");
}

// Nothing is lost as the table grows and the names fill many blocks, long
// names (past a block) included.
TEST(ExtractedMembers, NothingIsLostAsItGrows) {
    ExtractedMembers m;
    m.note("first", "d/first");
    // The longest key and path there are: one entry larger than a block.
    const std::string longest(0x7fff, 'l'), elsewhere = "e" + std::string(0x7ffe, 'p');
    m.note(longest, elsewhere);
    const std::string long_name(70000, 'n');
    m.note(long_name, "d/" + long_name);  // longer than any path: not noted
    for (int i = 0; i < 50000; ++i) m.note("f/" + std::to_string(i), "d/f/" + std::to_string(i));
    EXPECT_EQ(m.size(), 50002u);
    for (int i = 0; i < 50000; ++i) ASSERT_EQ(found(m, "f/" + std::to_string(i)), "d/f/" + std::to_string(i));
    EXPECT_EQ(found(m, longest), elsewhere);
    EXPECT_EQ(found(m, "first"), "d/first");
    EXPECT_EQ(found(m, long_name), "(none)");
    EXPECT_EQ(found(m, "f/50000"), "(none)");
}
