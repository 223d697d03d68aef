// The stored name the update predicts for a path is the path of the node the
// tree files it under, so that conflicts and removals find the right node.
#include <string>

#include <gtest/gtest.h>

#include "osdep/platform.h"
#include "pass/update_context.h"
#include "tree/member_table.h"

namespace {

std::string native(std::string s) {
    for (char& c : s)
        if (c == '/') c = PATH_SEP;
    return s;
}

struct NameCase {
    const char* path;
    const char* stored;  // with "/" for the platform's separator
};

const NameCase NAME_CASES[] = {
    {"a/b.txt", "a/b.txt"},  {"/abs/x", "abs/x"},
    {"./a/./b", "a/b"},      {"a//b", "a/b"},
    {"a\\b\\c", "a/b/c"},    {"../x", "x"},
    {"../../up/x", "up/x"},  {"a/../b", "b"},
    {"C:\\dir\\f", "dir/f"}, {"c:/dir/f", "dir/f"},
    {"dir/", "dir"},         {"name with space/my file", "name with space/my file"},
    {"a:b", "a:b"},          {"c:/d:/x", "x"},
    {"a/b:/c", "a/b:/c"},    {"x:y/b:\\c", "x:y/b:/c"},
    {"abc:/f", "abc:/f"},    {"1:/f", "1:/f"},
    {"c:/d:/e:/x", "e:/x"},
};

TEST(StoredName, MatchesTheNodeTheTreeMakes) {
    for (const NameCase& c : NAME_CASES) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(tree_stored_name(c.path), native(c.stored));
        MemberTable tree;
        const std::string stored = tree_stored_name(c.path);
        const MemberTable::Id node = tree.add_path(stored, 0);
        EXPECT_EQ(tree.path(node), stored);
        EXPECT_EQ(tree.find(stored), node);
    }
}

TEST(StoredName, EmptyForNamesWithoutParts) {
    for (const char* path : {"", "/", "./", ".", "..", "a/.."}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(tree_stored_name(path), "");
    }
}

}  // namespace
