/*
 * Checks the printed directory tree: connectors, count column, date text and byte totals. Each
 * printing test builds a tree from records or bare names, prints it while an InstalledConsole
 * collects the lines, and compares them with text laid out by hand; the console has to exist
 * before the print call. New children go to the head of a list while printing starts from its
 * tail, so siblings appear in the order of their creation. Engine state is set up and reset around
 * every test, since it takes part in choosing the connector set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/engine_init.h"
#include "tree/tree_connectors.h"
#include "tree/tree_node.h"
#include "tree_fixture.h"

namespace {

// Columns of a printed line: every connector is four columns wide whatever
// its bytes.
int columns(const std::string& line) {
    int n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and take no column of their own: ï is the
    // bytes C3 AF and counts once.
    for (unsigned char c : line)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string pad(size_t n) { return std::string(n, ' '); }

class TreePrint : public testing::Test {
protected:
    void SetUp() override {
        engine_init();
        // Output to a file selects the ASCII connectors even under a UTF-8 locale, so byte offsets
        // and columns agree in the tests that leave this at 1.
        engine_state->stdout_is_file = 1;
    }
    void TearDown() override { engine_reset(); }

    // a: two files of the same time; b: one file of its own and c below it.
    void gather(TREEROOT& root) {
        records.push_back(record("a/one.txt", 100, local_seconds(1996, 1, 2, 10)));
        records.push_back(record("a/two.txt", 50, local_seconds(1996, 1, 2, 10)));
        records.push_back(record("b/c/d.txt", 7, local_seconds(1996, 3, 4)));
        records.push_back(record("b/e.txt", 3, local_seconds(1996, 3, 9)));
        for (auto& r : records) root.add_member(r.get(), 0);
    }
    std::vector<std::unique_ptr<TARMEMBER>> records;
};

TEST_F(TreePrint, LinesWithCountsAndDatesInTheirColumns) {
    TREEROOT root;
    gather(root);
    InstalledConsole console;
    root.print();
    // The brackets hold the total of the subtree: b has 3 bytes of its own and 7 from c, giving
    // 10. Because the two differ, its own bytes are printed as well. The padding is plain
    // addition: 39 characters, then " 2 files" up to 47, then the 13 of " No activity." up to 79.
    const std::string a = "+---a [150]";
    const std::string b = "+---b [10]";
    const std::string c = "|   \\---c [7]";
    // The word "file" begins at column 42; the date ends at column 79.
    const std::vector<std::string> expected = {
        a + pad(39 - a.size()) + " 2 files" + pad(79 - 47 - 13) + " No activity.",
        b + pad(39 - b.size()) + " 1 file 3 bytes" + pad(79 - 54 - 11) + " Mar 4-9 96",
        c + pad(39 - c.size()) + " 1 file" + pad(79 - 46 - 15) + " Mon Mar 4 1996",
    };
    EXPECT_EQ(console.output_lines(), expected);
    for (const std::string& line : console.output_lines()) EXPECT_EQ(line.size(), 79u) << line;
    // Printing added the subtree into the directory's own bytes.
    EXPECT_EQ(root.walk("b", false)->bytes, 10);
}

TEST_F(TreePrint, AListPrintsFromItsLastNodeAndTheHeadIsTheLastChild) {
    TREEROOT root;
    TREENODE* top = root.child("top", true);
    for (const char* n : {"first", "second", "third"}) top->child(n, true);
    // Attached at the head: the list is third, second, first.
    InstalledConsole console;
    root.print();
    std::vector<std::string> lines = console.output_lines();
    ASSERT_EQ(lines.size(), 4u);
    // print() draws a top-level directory with the middle connector even when it is the only one,
    // which is why its children sit behind a bar.
    EXPECT_EQ(lines[0].substr(0, 11), "+---top [0]");
    EXPECT_EQ(lines[1].substr(0, 17), "|   +---first [0]");
    EXPECT_EQ(lines[2].substr(0, 18), "|   +---second [0]");
    EXPECT_EQ(lines[3].substr(0, 17), "|   \\---third [0]");
    EXPECT_EQ(top->children->line_type, LINE_LAST);
    EXPECT_EQ(top->children->next->line_type, LINE_MIDDLE);
    // Without files there is neither a count nor a date.
    EXPECT_EQ(lines[3], "|   \\---third [0]");
}

TEST_F(TreePrint, ContinuationOnlyBelowMiddleChildren) {
    TREEROOT root;
    std::vector<std::unique_ptr<TARMEMBER>> rs;
    rs.push_back(record("x/last/deep/f", 1, local_seconds(2001, 5, 6)));
    rs.push_back(record("x/mid/g", 1, local_seconds(2001, 5, 6)));
    for (auto& r : rs) r->size = 1;
    root.add_member(rs[0].get(), 0);
    root.add_member(rs[1].get(), 0);
    // x's list: mid (head, last on screen), last.
    InstalledConsole console;
    root.print_children(LINE_LAST, 0, false);
    std::vector<std::string> lines = console.output_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 9), "\\---x [2]");
    // x is the last at its level, so four blanks stand below it; last is followed by mid, so a bar
    // runs past deep.
    EXPECT_EQ(lines[1].substr(0, 16), "    +---last [1]");
    EXPECT_EQ(lines[2].substr(0, 20), "    |   \\---deep [1]");
    EXPECT_EQ(lines[3].substr(0, 15), "    \\---mid [1]");
}

TEST_F(TreePrint, ConnectorSets) {
    struct Case {
        int to_file;
        const char* lang;
        const TreeConnectors* set;
    } cases[] = {
        {1, "en_US.UTF-8", &ascii_connectors()}, {0, "en_US.UTF-8", &utf8_connectors()},
        {0, "C.utf8", &utf8_connectors()},       {0, "C", &cp437_connectors()},
        {0, nullptr, &cp437_connectors()},
    };
    for (const Case& c : cases) {
        LocaleEnv env(c.lang);
        engine_state->stdout_is_file = c.to_file;
        EXPECT_EQ(&tree_connectors(), c.set) << c.lang << " " << c.to_file;
        TREEROOT root;
        // p is created before r and so prints as a middle child, q below it shows the continuation
        // and last pieces, and r closes the top level. One small tree thus uses all three strings.
        root.walk("p/q", true);
        root.child("r", true);
        InstalledConsole console;
        root.print_children(LINE_LAST, 0, false);
        std::vector<std::string> lines = console.output_lines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], std::string(c.set->middle) + "p [0]");
        EXPECT_EQ(lines[1], std::string(c.set->continuation) + c.set->last + "q [0]");
        EXPECT_EQ(lines[2], std::string(c.set->last) + "r [0]");
    }
    EXPECT_STREQ(cp437_connectors().middle, "\xC3\xC4\xC4\xC4");
    EXPECT_STREQ(cp437_connectors().continuation, "\xB3   ");
    EXPECT_STREQ(cp437_connectors().last, "\xC0\xC4\xC4\xC4");
    EXPECT_STREQ(utf8_connectors().middle, "├───");
    EXPECT_STREQ(utf8_connectors().continuation, "│   ");
    EXPECT_STREQ(utf8_connectors().last, "└───");
    EXPECT_STREQ(ascii_connectors().last, "\\---");
}

TEST_F(TreePrint, UnderUtf8TheColumnsCountCharacters) {
    LocaleEnv env("C.UTF-8");
    engine_state->stdout_is_file = 0;
    TREEROOT root;
    auto r = record("dïr/f", 5, local_seconds(1996, 1, 2));
    root.add_member(r.get(), 0);
    InstalledConsole console;
    root.print();
    ASSERT_EQ(console.output_lines().size(), 1u);
    // A count of bytes would give more than 79 here: the connector is 12 bytes in four columns,
    // and ï is two bytes in one.
    EXPECT_EQ(columns(console.output_lines()[0]), 79);
}

TEST_F(TreePrint, DateTexts) {
    struct Case {
        std::vector<int64_t> times;
        const char* text;
    } cases[] = {
        {{local_seconds(1996, 1, 2)}, " Tue Jan 2 1996"},
        {{local_seconds(1996, 1, 2, 1), local_seconds(1996, 1, 2, 23)}, " Tue Jan 2 1996"},
        {{local_seconds(1996, 1, 2), local_seconds(1996, 1, 2)}, " No activity."},
        {{local_seconds(1996, 1, 2), local_seconds(1996, 1, 25)}, " Jan 2-25 96"},
        {{local_seconds(1996, 11, 20), local_seconds(1996, 1, 2)}, " 1/2-11/20/96"},
        {{local_seconds(1995, 12, 31), local_seconds(1996, 1, 1)}, " 12/31/95-1/1/96"},
        // Years from 2000 keep two digits.
        {{local_seconds(2005, 3, 1), local_seconds(2005, 3, 9)}, " Mar 1-9 05"},
        {{local_seconds(1999, 7, 1), local_seconds(2026, 12, 22)}, " 7/1/99-12/22/26"},
        {{local_seconds(2040, 2, 29)}, " Wed Feb 29 2040"},
    };
    // The text depends on the oldest and newest time, not on the order of adding: 11/20 is added
    // before 1/2 and still ends the range. Two files at the same moment give "No activity.", while
    // two different hours of one day give that day in full, as a single file does.
    for (const Case& c : cases) {
        TREEROOT root;
        std::vector<std::unique_ptr<TARMEMBER>> rs;
        for (int64_t t : c.times) {
            rs.push_back(record("d/f", 1, t));
            root.add_member(rs.back().get(), 0);
        }
        EXPECT_EQ(root.walk("d", false)->date_text(), c.text) << c.text;
    }
    TREEROOT empty;
    TREENODE* d = empty.walk("d/e", true)->parent;
    EXPECT_EQ(d->date_text(), "");
}

TEST_F(TreePrint, CountTexts) {
    TREEROOT root;
    std::vector<std::unique_ptr<TARMEMBER>> rs;
    for (int i = 0; i < 12; ++i) {
        rs.push_back(record("d/f", 1000, local_seconds(1996, 1, 2)));
        root.add_member(rs.back().get(), 0);
    }
    TREENODE* d = root.walk("d", false);
    std::string text;
    // The result is the offset of the word "file" in the text: in " 12 files" it follows a blank,
    // two digits and a blank.
    EXPECT_EQ(d->count_text(&text), 4);
    EXPECT_EQ(text, " 12 files");
    // The own bytes stay at 12 times 1000 while the total becomes 12,001; that difference makes
    // the text name the own bytes.
    d->bytes += 1;  // as when printing added a subtree
    d->count_text(&text);
    EXPECT_EQ(text, " 12 files 12,000 bytes");
    EXPECT_EQ(root.count_text(&text), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(with_commas(0), "0");
    EXPECT_EQ(with_commas(999), "999");
    EXPECT_EQ(with_commas(1000), "1,000");
    EXPECT_EQ(with_commas(5000000000LL), "5,000,000,000");
}

TEST_F(TreePrint, ALongLineMovesTheCountsLeftSoTheDateEndsAt79) {
    TREEROOT root;
    std::vector<std::unique_ptr<TARMEMBER>> rs;
    // Long counts: a large byte total of its own and a subdirectory, so that
    // both the total and the own bytes are shown.
    rs.push_back(record("a-rather-long-name/f", 2000000000, local_seconds(1996, 1, 2)));
    rs.push_back(record("a-rather-long-name/g", 1000000000, local_seconds(1996, 12, 22)));
    rs.push_back(record("a-rather-long-name/s/h", 1, local_seconds(1996, 5, 5)));
    for (auto& r : rs) root.add_member(r.get(), 0);
    InstalledConsole console;
    root.print();
    std::vector<std::string> lines = console.output_lines();
    ASSERT_EQ(lines.size(), 2u);
    const std::string& line = lines[0];
    // The pieces fill the line exactly: the head takes 38 characters, the counts 28 and the date
    // 13, together 79. Starting the counts at the usual 39 would give 80, so they follow the head
    // with no padding.
    EXPECT_EQ(line.size(), 79u) << line;
    const std::string head = "+---a-rather-long-name [3,000,000,001]";
    const std::string counts = " 2 files 3,000,000,000 bytes";
    const std::string date = " 1/2-12/22/96";
    ASSERT_EQ(line.substr(0, head.size()), head);
    // With the count column at 42 the line would end at 80: it moved by one.
    EXPECT_EQ(line.find(counts), 39u - 1u) << line;
    EXPECT_EQ(line.substr(79 - date.size()), date);
}

TEST_F(TreePrint, PrintingWithDeleteFreesEachList) {
    TREEROOT root;
    root.mode = TREE_MODE_DELETE;
    root.walk("a/b/c", true);
    InstalledConsole console;
    root.print();
    EXPECT_EQ(console.output_lines().size(), 3u);
    // All three names were still printed, so a list may be freed only after its lines are out.
    EXPECT_EQ(root.children, nullptr);
}

}  // namespace
