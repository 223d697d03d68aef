/*
 * Checks the directory tree as a data structure: finding and creating children, walking paths,
 * counting files, sorting, renaming, removing and marking. child and walk both take a flag that
 * says whether a missing name is created, and the tests often build with it on and then look up
 * with it off. New nodes go to the head of their parent's list, so names read newest first until a
 * sort. Several tests aim at the name index, which must agree with the list after each change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tree/node_header.h"
#include "tree/tree_node.h"
#include "tree_fixture.h"

namespace {

std::vector<std::string> child_names(TREENODE* node) {
    std::vector<std::string> names;
    TREEITER it = node->iterate();
    TREENODE* n;
    while (it.next(&n)) names.push_back(n->node_name());
    return names;
}

using V = std::vector<std::string>;

// Names are told apart by the platform's rule: by case on POSIX, not on
// Windows.
TEST(TreeNode, ChildFindsDotsAndNamesByThePlatformsRule) {
    TREEROOT root;
    EXPECT_EQ(root.kind(), TREE_ROOT_KIND);
    EXPECT_TRUE(root.is_dir());
    EXPECT_EQ(root.child(".", false), &root);
    EXPECT_EQ(root.child("..", false), &root);
    EXPECT_EQ(root.child("Docs", false), nullptr);
    TREENODE* docs = root.child("Docs", true);
    ASSERT_NE(docs, nullptr);
    EXPECT_EQ(docs->kind(), TREE_NODE_KIND);
    EXPECT_TRUE(docs->is_dir());
#ifdef _WIN32
    EXPECT_EQ(root.child("DOCS", true), docs);
#else
    TREENODE* upper = root.child("DOCS", true);
    EXPECT_NE(upper, docs);
    EXPECT_EQ(root.child("DOCS", false), upper);
    EXPECT_EQ(root.child("Docs", false), docs);
#endif
    EXPECT_EQ(docs->child("..", false), &root);
    EXPECT_EQ(docs->child(".", false), docs);
    EXPECT_EQ(docs->root(), &root);
}

TEST(TreeNode, WalkComponentsAndDrivePrefixes) {
    struct Case {
        const char* path;
        const char* reached;  // path_to of the node reached, "" for the root
    } cases[] = {
        {"a\\b", "a/b"}, {"a/b/", "a/b"}, {"\\a\\\\b", "a/b"}, {"C:\\a\\b", "a/b"},
        {"C:/a", "a"},   {"C:a", "C:a"},  {"x\\C:\\a", "a"},   {"a/./b/../c", "a/c"},
        {"", ""},        {"\\", ""},      {"../a", "a"},
    };
    // A drive prefix followed by a separator restarts at the root, even in the middle of a path,
    // so "x\C:\a" reaches a. Without the separator, "C:a" is an ordinary name. Repeated and
    // trailing separators add nothing, and ".." at the root stays there. The second walk must
    // return the same node, so lookup and creation read a path alike.
    for (const Case& c : cases) {
        TREEROOT root;
        TREENODE* node = root.walk(c.path, true);
        ASSERT_NE(node, nullptr) << c.path;
        std::string expected = c.reached;
        for (char& ch : expected)
            if (ch == '/') ch = PATH_SEP;
        EXPECT_EQ(node->path_to(&root), expected) << c.path;
        EXPECT_EQ(root.walk(c.path, false), node) << c.path;
    }
    TREEROOT root;
    root.walk("a/b", true);
    EXPECT_EQ(root.walk("a/x", false), nullptr);
    EXPECT_EQ(root.walk("q", false), nullptr);
}

TEST(TreeNode, AddPathCountsFilesInTheirDirectories) {
    TREEROOT root;
    const int64_t t1 = local_seconds(1996, 1, 2);
    const int64_t t2 = local_seconds(1996, 3, 4);
    auto one = record("C:\\prod\\one.txt", 100, t1);
    auto two = record("prod/sub/two.txt", 50, t2, FA_ARCH, 80);
    auto dir = record("prod/empty", 0, t2, FA_DIREC);
    auto slash_dir = record("prod/other/", 0, t2, FA_DIREC);
    TREENODE* reached = nullptr;
    // The path has a drive prefix and backslashes, yet lands in the same prod as the later
    // records. The node handed back is the directory that holds the file, since file nodes were
    // not asked for.
    root.add_path(one->name, one.get(), 0, &reached);
    root.add_member(two.get(), 0);
    root.add_member(dir.get(), 0);
    root.add_member(slash_dir.get(), 0);

    TREENODE* prod = root.walk("prod", false);
    ASSERT_NE(prod, nullptr);
    EXPECT_EQ(reached, prod);
    EXPECT_EQ(prod->files, 1);
    // Here bytes covers just prod's own file; the 50 in prod/sub come in through subtree_bytes,
    // which gives 150 at the root.
    EXPECT_EQ(prod->bytes, 100);
    EXPECT_EQ(prod->own_bytes, 100);
    EXPECT_EQ(prod->oldest, t1);
    EXPECT_EQ(prod->newest, t1);
    EXPECT_EQ(child_names(prod), V({"other", "empty", "sub"}));
    TREENODE* sub = root.walk("prod/sub", false);
    EXPECT_EQ(sub->files, 1);
    EXPECT_EQ(sub->bytes, 50);  // stored bytes, not the file's own size
    EXPECT_EQ(root.walk("prod/empty", false)->files, 0);
    EXPECT_EQ(root.files, 0);
    EXPECT_EQ(root.subtree_files(), 2);
    EXPECT_EQ(root.subtree_bytes(), 150);
}

TEST(TreeNode, FileNodesOnRequest) {
    TREEROOT root;
    root.mode = TREE_MODE_FILE_NODES;
    const int64_t t = local_seconds(1999, 9, 9);
    auto m = record("d/f.bin", 40, t, FA_ARCH, 90);
    root.enter("d", nullptr);
    root.add("f.bin", m.get());
    TREENODE* d = root.cursor;
    root.leave();
    EXPECT_TRUE(root.at_root());
    root.leave();  // at the root, leaving stays there
    EXPECT_TRUE(root.at_root());

    TREENODE* f = d->child("f.bin", false);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->is_dir());
    // A file node holds the file's own size in bytes and the archived size in stored, while the
    // directory above it counts the stored 40.
    EXPECT_EQ(f->bytes, 90);
    EXPECT_EQ(f->stored, 40);
    EXPECT_EQ(f->files, t);  // a file node keeps its time here
    EXPECT_EQ(d->files, 1);
    EXPECT_EQ(d->own_bytes, 40);
    EXPECT_EQ(f->record, nullptr);

    TREENODE* kept = nullptr;
    // Keeping the record needs its own flag; the mode used above left record null. The node is
    // named after the path given, g.bin, while the kept header still tells the record's name,
    // d/f.bin.
    d->add_path("g.bin", m.get(), TREE_FILE_NODES | TREE_KEEP_RECORD, &kept);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept->record, nullptr);
    EXPECT_STREQ(kept->record->name(), "d/f.bin");
    EXPECT_EQ(kept->path_to(&root), std::string("d") + PATH_SEP + "g.bin");
}

TEST(TreeNode, RemoveSortAndResetTotals) {
    TREEROOT root;
    for (const char* n : {"b", "A", "c", "a2"}) root.child(n, true);
    EXPECT_EQ(child_names(&root), V({"a2", "c", "A", "b"}));
    root.sort_children();
    EXPECT_EQ(child_names(&root), V({"A", "a2", "b", "c"}));

    TREENODE stranger;
    // stranger is a local object that was never attached, so the call must leave both it and the
    // list alone.
    root.remove_child(&stranger);  // not a child: ignored
    root.remove_child(root.child("b", false));
    EXPECT_EQ(child_names(&root), V({"A", "a2", "c"}));

    auto m = record("A/x", 10, local_seconds(2001, 1, 1));
    root.add_member(m.get(), 0);
    root.reset_totals();
    TREENODE* a = root.child("A", false);
    EXPECT_EQ(a->files, 0);
    EXPECT_EQ(a->bytes, 0);
    EXPECT_EQ(a->oldest, TREE_NO_OLDEST);
    EXPECT_EQ(a->newest, 0);
}

TEST(TreeNode, SortKeepsTheOrderOfEqualNames) {
    TREEROOT root;
    TREENODE* first = root.child("same", true);
    // A node attached by hand skips the lookup in child, so names that compare equal can stand in
    // one list. The sort ignores case: SAME and same tie and keep their order, and aaa comes
    // before both, though in byte order the capitals would come first.
    TREENODE* second = new TREENODE;
    second->set_name("SAME");
    second->attach(&root);
    root.child("aaa", true);
    root.sort_children();
    ASSERT_EQ(child_names(&root), V({"aaa", "SAME", "same"}));
    EXPECT_EQ(root.children->next, second);
    EXPECT_EQ(root.children->next->next, first);
}

// The index keeps views of the children's own names: renames and removals
// must leave it finding every child that is there, and nothing else.
TEST(TreeNode, IndexFollowsRenamesAndRemovals) {
    TREEROOT root;
    TREENODE* first = root.child("dup", true);
    // attach does not look for an existing name, so this makes a true duplicate, and the index has
    // to fall back to the older node once this one is removed.
    TREENODE* second = new TREENODE;
    second->set_name("dup");
    second->attach(&root);
    EXPECT_EQ(root.child("dup", false), second);  // the one nearest the head
    root.remove_child(second);
    EXPECT_EQ(root.child("dup", false), first);

    first->set_name("a much longer name than fits in place");
    EXPECT_EQ(root.child("dup", false), nullptr);
    EXPECT_EQ(root.child("a much longer name than fits in place", false), first);
    first->set_name("x");
    EXPECT_EQ(root.child("x", false), first);
    EXPECT_EQ(root.child("a much longer name than fits in place", false), nullptr);

    // Renamed onto a sibling's name, the sibling keeps its place in the
    // index; once it goes, the renamed one is found.
    TREENODE* y = root.child("y", true);
    first->set_name("y");
    EXPECT_EQ(root.child("y", false), y);
    root.remove_child(y);
    EXPECT_EQ(root.child("y", false), first);
    for (int i = 0; i < 200; ++i)
        root.child(("n" + std::to_string(i)).c_str(), true)->set_name(("m" + std::to_string(i)).c_str());
    EXPECT_EQ(root.child("n7", false), nullptr);
    ASSERT_NE(root.child("m7", false), nullptr);
    EXPECT_EQ(root.child("m7", false)->node_name(), "m7");
}

// Whatever is done to a directory, finding a name gives what a walk of its
// list gives: the child nearest the head with that name. Random additions
// (with repeated names), renames and removals on a directory that grows
// well past the size at which it is searched through its index.
TEST(TreeNode, FindingAChildAgreesWithAWalkOfTheList) {
    TREEROOT root;
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("n" + std::to_string(i));
    auto walk_for = [&root](const std::string& wanted) -> TREENODE* {
        for (TREENODE* n = root.children; n; n = n->next)
            if (n->node_name() == wanted) return n;
        return nullptr;
    };
    // Stops at the last node if k is too large. The list must not be empty, which the loop below
    // ensures by adding a node whenever count is 0.
    auto nth = [&root](size_t k) {
        TREENODE* n = root.children;
        while (k-- && n->next) n = n->next;
        return n;
    };
    // The fixed seed repeats the same steps on each run, so a failing step number can be
    // reproduced. The result is taken from the high bits because the low bits of such a generator
    // repeat in short cycles.
    unsigned seed = 12345;
    auto next = [&seed](unsigned below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    size_t count = 0;
    for (int step = 0; step < 4000; ++step) {
        const unsigned op = next(10);
        const std::string& name = names[next(static_cast<unsigned>(names.size()))];
        // Of the ten values, five add, two rename, two remove one node and one removes all nodes
        // with the chosen name. The test for 0 also keeps next from taking a remainder by zero.
        if (op < 5 || count == 0) {
            TREENODE* node = new TREENODE;
            node->set_name(name.c_str());
            node->attach(&root);
            ++count;
        } else if (op < 7) {
            nth(next(static_cast<unsigned>(count)))->set_name(name.c_str());
        } else if (op < 9) {
            root.remove_child(nth(next(static_cast<unsigned>(count))));
            --count;
        } else {
            count -= static_cast<size_t>(
                root.remove_children_if([&name](TREENODE* n) { return n->node_name() == name; }));
        }
        // All 40 names are looked up after each step, so absent ones are checked too: both sides
        // must then be null.
        for (const std::string& wanted : names)
            ASSERT_EQ(root.child(wanted.c_str(), false), walk_for(wanted)) << step;
    }
}

TEST(TreeNode, MarksReachTheRoot) {
    TREEROOT root;
    TREENODE* a = root.walk("a/b", true);
    EXPECT_FALSE(root.any_marked());
    // mark returns the state before the call: false here, true when the mark is cleared below. The
    // variable a holds the leaf "a/b", and setting or clearing its mark shows at the root.
    EXPECT_FALSE(a->mark(true));
    EXPECT_TRUE(a->is_marked());
    EXPECT_TRUE(root.is_marked());
    EXPECT_TRUE(root.child("a", false)->any_marked());
    EXPECT_TRUE(a->mark(false));
    EXPECT_FALSE(root.is_marked());
    a->set_tree_mark(true);
    EXPECT_TRUE(a->tree_mark());
    EXPECT_TRUE(root.is_marked());
    root.set_tree_mark(false);
    EXPECT_FALSE(a->tree_mark());
    // set_word hands back the previous value, and a word that was never set reads as 0.
    EXPECT_EQ(root.set_word(2, 7), 0);
    EXPECT_EQ(root.set_word(2, 9), 7);
    EXPECT_EQ(root.word(2), 9);
    EXPECT_EQ(root.word(5), 0);
}

TEST(TreeNode, NamesAndNotes) {
    TREENODE node;
    EXPECT_FALSE(node.has_own_name());
    // A node without a name of its own reports a single backslash, and free_name brings it back to
    // that state.
    EXPECT_EQ(node.node_name(), "\\");
    node.set_name("x");
    EXPECT_TRUE(node.has_own_name());
    node.free_name();
    EXPECT_EQ(node.node_name(), "\\");
    node.set_note("hello");
    ASSERT_NE(node.note(), nullptr);
    EXPECT_EQ(*node.note(), "hello");
    node.set_note(nullptr);
    EXPECT_EQ(node.note(), nullptr);
}

TEST(TreeNode, DeepAndWideTreesAreFreedWithoutTrouble) {
    TREEROOT root;
    std::string deep;
    // The trailing separator adds no level, so this makes 100 nested directories, joined below by
    // 3000 siblings at the top. The freeing is exercised when root goes out of scope at the end of
    // the test.
    for (int i = 0; i < 100; ++i) deep += "d/";
    root.walk(deep.c_str(), true);
    for (int i = 0; i < 3000; ++i) root.child(("n" + std::to_string(i)).c_str(), true);
    EXPECT_EQ(root.list_files(), 0);
}

}  // namespace
