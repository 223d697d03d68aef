// The compact member tree of an update: names found through the index after
// any mix of adding and removing, lists in order, records that replace each
// other, and names that fill block after block.
#include "tree/member_table.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "osdep/file_attrs.h"
#include "osdep/platform.h"
#include "tree/node_header.h"

namespace {

using Id = MemberTable::Id;

std::string native(std::string s) {
    for (char& c : s)
        if (c == '/') c = PATH_SEP;
    return s;
}

std::vector<std::string> child_names(const MemberTable& t, Id dir) {
    std::vector<std::string> names;
    for (Id n = t.first_child(dir); n != MemberTable::NONE; n = t.next(n)) names.emplace_back(t.name(n));
    return names;
}

TEST(MemberTable, EveryNameIsFoundAfterRemovalsAnywhereInTheIndex) {
    // Enough names to grow the index several times; every third removed,
    // which moves entries back over the holes.
    MemberTable t;
    const Id dir = t.make_dirs(native("d/sub"));
    std::vector<Id> nodes;
    for (int i = 0; i < 20000; ++i) nodes.push_back(t.add_child(dir, "f" + std::to_string(i), 0));
    for (int i = 0; i < 20000; i += 3) t.remove(nodes[i]);
    for (int i = 0; i < 20000; ++i) {
        const std::string name = "f" + std::to_string(i);
        EXPECT_EQ(t.child(dir, name), i % 3 == 0 ? MemberTable::NONE : nodes[i]) << name;
    }
    // Removed names can be added again; other directories' names are apart.
    const Id again = t.add_child(dir, "f0", 0);
    EXPECT_EQ(t.find(native("d/sub/f0")), again);
    EXPECT_EQ(t.child(MemberTable::ROOT, "f1"), MemberTable::NONE);
    EXPECT_EQ(t.path(again), native("d/sub/f0"));
}

TEST(MemberTable, ListsHoldTheLatestFirstAndLoseWhatIsRemoved) {
    MemberTable t;
    const Id a = t.add_path("a", 0);
    const Id dir = t.make_dirs("dir");
    const Id b = t.add_path(native("dir/b"), 0);
    t.add_path("c", 0);
    EXPECT_EQ(child_names(t, MemberTable::ROOT), (std::vector<std::string>{"c", "dir", "a"}));
    EXPECT_EQ(t.parent(b), dir);
    EXPECT_TRUE(t.is_dir(dir));
    EXPECT_FALSE(t.is_dir(a));
    // A directory removed takes what it holds out of reach.
    t.remove(dir);
    EXPECT_EQ(child_names(t, MemberTable::ROOT), (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(t.find(native("dir/b")), MemberTable::NONE);
    EXPECT_EQ(t.make_dirs("dir") == dir, false);
}

TEST(MemberTable, ARecordReplacesTheOneBefore) {
    MemberTable t;
    const Id n = t.add_path("x", 0);
    EXPECT_FALSE(t.has_record(n));
    t.set_loaded(n, 1234, true, "target");
    EXPECT_TRUE(t.loaded(n));
    EXPECT_EQ(t.hdr_pos(n), 1234);
    EXPECT_TRUE(t.is_hard_link(n));
    EXPECT_EQ(t.linkname(n), "target");

    TARMEMBER member;
    std::snprintf(member.name, sizeof member.name, "x");
    member.nm1 = NM1_WHOLE;
    t.set_added(n, NodeHeader::of(member));
    EXPECT_FALSE(t.loaded(n));
    ASSERT_NE(t.added(n), nullptr);
    EXPECT_FALSE(t.is_hard_link(n));
    EXPECT_EQ(t.linkname(n), "");

    t.set_loaded(n, 99, false, "");
    EXPECT_EQ(t.added(n), nullptr);
    EXPECT_EQ(t.hdr_pos(n), 99);
    EXPECT_FALSE(t.is_hard_link(n));
}

TEST(MemberTable, LongNamesFillBlocksWithoutCrossingThem) {
    // 255-character names do not divide a 64 KB block: each block ends with
    // a name that moved to the next one.
    MemberTable t;
    std::vector<std::pair<Id, std::string>> made;
    for (int i = 0; i < 1000; ++i) {
        std::string name = std::to_string(i);
        name.append(255 - name.size(), static_cast<char>('a' + i % 26));
        made.emplace_back(t.add_child(MemberTable::ROOT, name, 0), name);
    }
    for (const auto& m : made) {
        EXPECT_EQ(t.name(m.first), m.second);
        EXPECT_EQ(t.child(MemberTable::ROOT, m.second), m.first);
    }
    // A rename keeps the node where it is and findable.
    t.rename(made[5].first, made[5].second);
    EXPECT_EQ(t.child(MemberTable::ROOT, made[5].second), made[5].first);
}

}  // namespace
