/*
 * Checks how a command template and a file path become a command, in two forms. expand_command()
 * rewrites a character buffer in place and reports whether it substituted anything, while
 * expand_command_words() yields separate argument words and adds the path as a last word when the
 * template substitutes nothing. A final round trip turns words into one line of text and splits it
 * again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/command_template.h"

namespace {

// The cases are written with "\"; the platform's separator replaces it.
std::string sep(std::string s) {
    // Where PATH_SEP is itself a backslash this changes nothing, so one table serves both kinds of
    // platform.
    for (char& c : s)
        if (c == '\\') c = PATH_SEP;
    return s;
}

using V = std::vector<std::string>;

// The result is a flag and not a count: "copy $p $r" substitutes twice and still returns 1. In
// "$$$n" the first two characters give a plain "$" and "$n" then gives "f", hence "$f" and 1.
TEST(ExpandCommand, Table) {
    struct Case {
        const char* text;
        const char* path;
        const char* result;
        int substituted;
    } cases[] = {
        {"copy $p $r", "\\DATA\\SUB\\FILE.TXT", "copy \\DATA\\SUB\\FILE.TXT DATA\\SUB\\FILE.TXT", 1},
        {"$d", "\\DATA\\SUB\\FILE.TXT", "\\DATA\\SUB", 1},
        {"[$n]", "\\DATA\\SUB\\FILE.TXT", "[FILE.TXT]", 1},
        {"$d|$r", "\\x", "\\|x", 1},
        {"$d|$r", "FILE", "|FILE", 1},
        {"$d|$n", "sub\\", "sub|", 1},
        {"$p $r", "a\\.\\b\\.\\c", "a\\b\\c a\\b\\c", 1},
        {"$p", "..\\a", "..\\a", 1},
        // "$$" alone is no substitution; other "$x" and a final "$" vanish.
        {"$x$$", "f", "$", 0},
        {"cost $$5$", "f", "cost $5", 0},
        {"$D$N$P$R", "f", "", 0},
        {"touch", "f", "touch", 0},
        {"$$n", "f", "$n", 0},
        {"$$$n", "f", "$f", 1},
    };
    for (const Case& c : cases) {
        char buf[PATH_BUF];
        // The template is copied because expansion overwrites its buffer. It does not go through
        // sep(), so a backslash in a template of this table would stay as written.
        std::strcpy(buf, c.text);
        EXPECT_EQ(expand_command(buf, sep(c.path).c_str()), c.substituted) << c.text << " / " << c.path;
        EXPECT_EQ(std::string(buf), sep(c.result)) << c.text << " / " << c.path;
    }
}

TEST(ExpandCommand, DrivePrefixLeavesTheRelativePath) {
    if (!HAS_DRIVES) GTEST_SKIP() << "no drives on this platform";
    char buf[PATH_BUF] = "copy $p $r $d";
    EXPECT_EQ(expand_command(buf, "C:\\DATA\\SUB\\FILE.TXT"), 1);
    EXPECT_STREQ(buf, "copy C:\\DATA\\SUB\\FILE.TXT DATA\\SUB\\FILE.TXT C:\\DATA\\SUB");
}

TEST(ExpandCommand, AnExpansionThatDoesNotFitLeavesTheBufferAlone) {
    // Two copies of 200 characters and a space need 401 characters plus the terminator, so the
    // case depends on PATH_BUF being smaller than 402.
    std::string path(200, 'x');
    char buf[PATH_BUF] = "$p $p";
    EXPECT_EQ(expand_command(buf, path.c_str()), -1);
    EXPECT_STREQ(buf, "$p $p");
    char exact[PATH_BUF] = "$p";
    // The largest result that fits: PATH_BUF - 1 characters and the terminator fill the buffer
    // exactly.
    std::string longest(PATH_BUF - 1, 'y');
    EXPECT_EQ(expand_command(exact, longest.c_str()), 1);
    EXPECT_EQ(std::string(exact), longest);
}

TEST(ExpandCommandWords, APathStaysInTheWordsThatNameIt) {
    struct Case {
        const char* text;
        const char* path;
        V words;
    } cases[] = {
        {"touch", "f", {"touch", "f"}},
        {"touch", "my file;$(rm x)`id`", {"touch", "my file;$(rm x)`id`"}},
        {"touch", "quote\"in", {"touch", "quote\"in"}},
        {"cp $p $d\\old", "a b\\c d", {"cp", "a b\\c d", "a b\\old"}},
        {"\"my prog\" -x $n", "d\\n m", {"my prog", "-x", "n m"}},
        {"echo $x$$", "f", {"echo", "$", "f"}},
        // A substituted leading "-" is never an option of the command.
        {"rm $n", "d\\-rf", {"rm", ".\\-rf"}},
        {"touch", "-c", {"touch", ".\\-c"}},
        {"echo x$n -$n", "-a", {"echo", "x-a", "--a"}},
        {"echo $d", "-dir\\f", {"echo", ".\\-dir"}},
    };
    for (const Case& c : cases) {
        V expected;
        for (const std::string& w : c.words) expected.push_back(sep(w));
        // Unlike the first table, the template is converted too, since "$d\\old" holds a separator
        // of its own.
        EXPECT_EQ(expand_command_words(sep(c.text).c_str(), sep(c.path).c_str()), expected)
            << c.text << " / " << c.path;
    }
}

TEST(ExpandCommandWords, ALeadingSlashIsAnOptionMarkOnlyOnWindows) {
    // Where "/" marks options, the same path is written with the other separator.
    const std::string expected = PATH_SEP == '\\' ? "\\abs/f" : "/abs/f";
    EXPECT_EQ(expand_command_words("touch", "/abs/f"), V({"touch", expected}));
    EXPECT_EQ(expand_command_words("rm $p", "/abs/f"), V({"rm", expected}));
    EXPECT_EQ(expand_command_words("echo x$p", "/abs/f"), V({"echo", "x/abs/f"}));
}

TEST(CommandLineText, SplitsBackIntoTheSameWords) {
    // The empty word, the embedded quote and the tab are the hard ones: each would be lost or
    // split if the text form did not mark it.
    V words = {"prog", "plain", "two words", "", "q\"uote", "tab\there", "back\\slash"};
    EXPECT_EQ(split_words(command_line_text(words).c_str()), words);
    EXPECT_EQ(command_line_text({"touch", "a b"}), "touch \"a b\"");
}

}  // namespace
