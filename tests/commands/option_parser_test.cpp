#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "commands/option_parser.h"

namespace {

// A word table that owns its texts, as argv would.
struct Words {
    std::vector<std::string> texts;
    std::vector<char*> table;
    explicit Words(std::vector<std::string> words) : texts(std::move(words)) {
        for (std::string& t : texts) table.push_back(&t[0]);
        table.push_back(nullptr);
    }
    int count() const { return static_cast<int>(texts.size()); }
    char** data() { return table.data(); }
    std::vector<std::string> order() const {
        std::vector<std::string> out;
        for (size_t i = 0; i + 1 < table.size(); ++i) out.emplace_back(table[i]);
        return out;
    }
};

// Runs a whole parse and writes what it returned as "c" or "c=arg" per
// option, "?" per error.
struct Parse {
    std::vector<std::string> options;
    std::vector<std::string> words;  // after permutation
    int first_operand = 0;
};

Parse parse_all(std::vector<std::string> input, const char* option_string, bool slash = false,
                int opterr = 1) {
    Words w(std::move(input));
    opt_reset();
    opt_state.slash_marks = slash;
    opt_state.opterr = opterr;
    Parse result;
    int c;
    int guard = 0;
    while ((c = opt_parse(w.count(), w.data(), option_string)) != -1 && ++guard < 50) {
        std::string item;
        if (c == '?') {
            item = "?";
        } else if (c < 128 && std::isalpha(c)) {
            item = std::string(1, static_cast<char>(c));
        } else {
            item = std::to_string(c);
        }
        if (c != '?' && opt_state.optarg) item += "=" + std::string(opt_state.optarg);
        result.options.push_back(item);
    }
    EXPECT_LT(guard, 50) << "the parse does not end";
    result.words = w.order();
    result.first_operand = opt_state.optind;
    return result;
}

using V = std::vector<std::string>;

TEST(OptParse, Table) {
    struct Case {
        V input;
        const char* options;
        V returned;
        V order;
        int first_operand;
    } cases[] = {
        // Flags sharing one word, separately, and none at all.
        {{"touch", "-amc", "F"}, "amc", {"a", "m", "c"}, {"touch", "-amc", "F"}, 2},
        {{"touch", "-a", "-m", "F"}, "amc", {"a", "m"}, {"touch", "-a", "-m", "F"}, 3},
        {{"touch", "F", "G"}, "amc", {}, {"touch", "F", "G"}, 1},
        {{"touch"}, "amc", {}, {"touch"}, 1},
        // Arguments attached, attached after ":", and in the next word.
        {{"chtime", "-d01-02-96", "F"}, "t:d:", {"d=01-02-96"}, {"chtime", "-d01-02-96", "F"}, 2},
        {{"chtime", "-d:01-02-96", "F"}, "t:d:", {"d=01-02-96"}, {"chtime", "-d:01-02-96", "F"}, 2},
        {{"chtime", "-d", "01-02-96", "F"}, "t:d:", {"d=01-02-96"}, {"chtime", "-d", "01-02-96", "F"}, 3},
        // A flag followed by an option with its argument in the same word.
        {{"x", "-vd5", "F"}, "vd:", {"v", "d=5"}, {"x", "-vd5", "F"}, 2},
        // The argument word is taken even when it looks like an option.
        {{"x", "-d", "-v", "F"}, "vd:", {"d=-v"}, {"x", "-d", "-v", "F"}, 3},
        // Options after operands move ahead of them, keeping their order.
        {{"chtime", "F", "-t", "10:30"}, "t:d:", {"t=10:30"}, {"chtime", "-t", "10:30", "F"}, 3},
        {{"c", "A", "-a", "B", "-m", "C"}, "amc", {"a", "m"}, {"c", "-a", "-m", "A", "B", "C"}, 3},
        {{"c", "A", "B", "-d", "x", "C", "-a"},
         "ad:",
         {"d=x", "a"},
         {"c", "-d", "x", "-a", "A", "B", "C"},
         4},
        // "--" ends the options; what follows is an operand even with a "-".
        {{"touch", "-a", "--", "-m", "F"}, "amc", {"a"}, {"touch", "-a", "--", "-m", "F"}, 3},
        {{"touch", "F", "--", "-m"}, "amc", {}, {"touch", "--", "F", "-m"}, 2},
        {{"touch", "F", "-a", "--", "-m"}, "amc", {"a"}, {"touch", "-a", "--", "F", "-m"}, 3},
        // A lone "-" is an operand (the standard input), not an option.
        {{"touch", "-", "-a"}, "amc", {"a"}, {"touch", "-a", "-"}, 2},
        {{"x", "-v", "-", "D"}, "v", {"v"}, {"x", "-v", "-", "D"}, 2},
        // Errors: an undeclared option is reported by both scans and skipped.
        {{"touch", "-x", "F"}, "amc", {"?", "?"}, {"touch", "-x", "F"}, 2},
        {{"touch", "-axm", "F"}, "amc", {"?", "a", "?", "m"}, {"touch", "-axm", "F"}, 2},
        {{"chtime", "F", "-t"}, "t:d:", {"?"}, {"chtime", "F", "-t"}, 1},
        {{"chtime", "-t"}, "t:d:", {"?", "?"}, {"chtime", "-t"}, 2},
        // Long options: a character code, a numeric code, with an argument.
        {{"x", "-level", "3", "F"}, "v'1000 level:'", {"1000=3"}, {"x", "-level", "3", "F"}, 3},
        {{"x", "-quiet", "F"}, "v'q:quiet'", {"q"}, {"x", "-quiet", "F"}, 2},
        {{"x", "F", "-quietv"}, "v'0x101 quiet'", {"257", "v"}, {"x", "-quietv", "F"}, 2},
        {{"x", "--quiet", "F"}, "v'q:quiet'", {"q"}, {"x", "--quiet", "F"}, 2},
        {{"x", "-level:7"}, "'010 level:'", {"8=7"}, {"x", "-level:7"}, 2},
        // "--name" that is not declared is an error, never silently dropped.
        {{"x", "--zz", "F"}, "v", {"?", "?", "?"}, {"x", "--zz", "F"}, 2},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& w : c.input) label += w + " ";
        label += "/ " + std::string(c.options);
        Parse p = parse_all(c.input, c.options, false, 0);
        EXPECT_EQ(p.options, c.returned) << label;
        EXPECT_EQ(p.words, c.order) << label;
        EXPECT_EQ(p.first_operand, c.first_operand) << label;
    }
}

TEST(OptParse, SlashMarksOptionsWhereEnabled) {
    Parse p = parse_all({"chtime", "/d", "01-02-96", "FILE.TXT"}, "t:d:", true);
    EXPECT_EQ(p.options, V({"d=01-02-96"}));
    EXPECT_EQ(p.first_operand, 3);

    p = parse_all({"touch", "-a", "//", "/m", "F"}, "amc", true);
    EXPECT_EQ(p.options, V({"a"}));
    EXPECT_EQ(p.words[p.first_operand], "/m");

    // Without slash marks a leading "/" is an absolute path, an operand.
    p = parse_all({"touch", "/tmp/file", "-m"}, "amc", false);
    EXPECT_EQ(p.options, V({"m"}));
    EXPECT_EQ(p.words, V({"touch", "-m", "/tmp/file"}));
    EXPECT_EQ(p.first_operand, 2);
}

TEST(OptParse, ErrorsGoToStandardErrorUnlessSilenced) {
    testing::internal::CaptureStderr();
    errno = 0;
    parse_all({"touch", "-x", "F"}, "amc");
    std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errno, EINVAL);
    std::string line = "Command line option 'x': " + std::string(std::strerror(EINVAL)) + "\n";
    EXPECT_EQ(text, line + line);

    testing::internal::CaptureStderr();
    parse_all({"chtime", "F", "-d"}, "t:d:");
    text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("Missing argument for option 'd': "), std::string::npos) << text;

    testing::internal::CaptureStderr();
    parse_all({"touch", "-x", "F"}, "amc", false, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(OptParse, ResetStartsAFreshParse) {
    Words first({"a", "-vq", "F"});
    opt_reset();
    EXPECT_EQ(opt_parse(first.count(), first.data(), "vq"), 'v');
    // Abandoned in the middle of "-vq": a reset forgets the position.
    Words second({"b", "-q", "G"});
    opt_reset();
    EXPECT_EQ(opt_parse(second.count(), second.data(), "vq"), 'q');
    EXPECT_EQ(opt_parse(second.count(), second.data(), "vq"), -1);
    EXPECT_EQ(opt_state.optind, 2);
    EXPECT_EQ(opt_state.optarg, nullptr);
}

TEST(OptMatch, LetterAndLongEntries) {
    struct Case {
        const char* options;
        const char* position;
        bool found;
        int code;
        bool takes_argument;
        int advance;
    } cases[] = {
        {"t:d:", "d01", true, 'd', true, 1},       {"t:d:", "t", true, 't', true, 1},
        {"amc", "c", true, 'c', false, 1},         {"amc", "x", false, 0, false, 1},
        {"a:", ":", false, 0, false, 1},           {"'l level:'a", "levelx", true, 'l', true, 5},
        {"'l level:'a", "a", true, 'a', false, 1}, {"'99 deep'", "deep", true, 99, false, 4},
        {"'0x10 hex'", "hex", true, 16, false, 3}, {"'017 oct'", "oct", true, 15, false, 3},
        {"'l level'", "lev", false, 0, false, 1},
    };
    for (const Case& c : cases) {
        const char* next = nullptr;
        OptMatch m = opt_match(c.options, c.position, &next);
        EXPECT_EQ(m.found, c.found) << c.options << " @ " << c.position;
        if (c.found) {
            EXPECT_EQ(m.code, c.code) << c.options;
            EXPECT_EQ(m.takes_argument, c.takes_argument) << c.options;
        }
        EXPECT_EQ(next - c.position, c.advance) << c.options << " @ " << c.position;
    }
}

TEST(OptPermute, MovesMarkedWordsAheadInOrder) {
    Words w({"cmd", "A", "-x", "B", "C", "-y", "arg", "D"});
    opt_permute(w.count(), w.data(), {0, 0, 1, 0, 0, 1, 1, 0});
    EXPECT_EQ(w.order(), V({"cmd", "-x", "-y", "arg", "A", "B", "C", "D"}));

    Words none({"cmd", "A", "B"});
    opt_permute(none.count(), none.data(), {0, 0, 0});
    EXPECT_EQ(none.order(), V({"cmd", "A", "B"}));
}

}  // namespace
