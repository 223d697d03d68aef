/*
 * Checks how an answer, typed on the console or given by a registered host, becomes a return value
 * and a change to the caller's word. The fixture installs a scripted console for each test; a test
 * that wants the host route calls set_host() itself, and the questions then leave the console
 * unread. Answers are queued in console.lines or host.answers before the question is asked.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "archive/engine_init.h"
#include "core/engine.h"
#include "core/printable.h"
#include "support/file_bytes.h"
#include "support/recording_host.h"
#include "support/scratch_dir.h"

namespace {

struct Questions : ::testing::Test {
    RecordingHost host;  // outlives TearDown, which releases it
    ScriptedConsole console;
    // Members are destroyed in reverse order, so the scope ends while the console it was given
    // still exists.
    ConsoleScope scope{&console};
    void SetUp() override { engine_init(); }
    void TearDown() override { engine_init(); }
};

// One question: the word before it, the typed answer and the default, then the expected return
// value and the word after. In the word 1 stands for yes and 2 for all, so y leaves 1, Y leaves 3,
// n leaves 0 and N leaves 2.
struct PolicyCase {
    int32_t before;
    const char* answer;
    int default_yes;
    int result;
    int32_t after;
};

TEST_F(Questions, PolicyWordsOnTheConsole) {
    // An empty or unknown answer takes the default and not the old word: a word of 1 with default
    // 0 ends at 0, and "x" with default 1 ends at 1. "yes" counts as y even against a default of
    // no.
    const PolicyCase cases[] = {
        {0, "y", 0, 1, 1}, {1, "n", 1, 0, 0}, {0, "Y", 0, 1, 3},   {1, "N", 1, 0, 2}, {0, "", 1, 1, 1},
        {1, "", 0, 0, 0},  {0, "x", 1, 1, 1}, {1, "yes", 0, 1, 1}, {0, "A", 0, 0, 0},
    };
    for (const PolicyCase& c : cases) {
        console.lines = {c.answer};
        int32_t word = c.before;
        EXPECT_EQ(ask_policy("%s exists, overwrite ? [(y)/n/Y/N]", &word, c.default_yes), c.result)
            << "answer '" << c.answer << "'";
        EXPECT_EQ(word, c.after) << "answer '" << c.answer << "'";
    }
    EXPECT_NE(console.output.find("%s exists, overwrite ? [(y)/n/Y/N]"), std::string::npos)
        << "a question is printed as it stands";
}

TEST_F(Questions, ConfirmOnTheConsole) {
    // Here an empty answer means no. The letter a means yes only if the caller passes a word to
    // remember it in: without one it returns 0, with one it returns 1 and sets the word to 1.
    struct Case {
        const char* answer;
        bool with_all;
        int result;
        int32_t all_after;
    } cases[] = {
        {"y", false, 1, 0}, {"Y", false, 1, 0}, {"", false, 0, 0}, {"n", false, 0, 0},
        {"a", false, 0, 0}, {"a", true, 1, 1},  {"A", true, 1, 1}, {"n", true, 0, 0},
    };
    for (const Case& c : cases) {
        console.lines = {c.answer};
        int32_t all = 0;
        EXPECT_EQ(ask_confirm("Proceed ? [y/N]", c.with_all ? &all : nullptr), c.result) << c.answer;
        EXPECT_EQ(all, c.all_after) << c.answer;
    }
    int32_t all = 1;  // given for all earlier: yes whatever the answer
    console.lines = {"n"};
    EXPECT_EQ(ask_confirm("Proceed ? [y/a/N]", &all), 1);
}

TEST_F(Questions, CancelOnTheConsole) {
    // A leading dot cancels and returns 1; in "x." the dot comes later, so the work continues as
    // it does after an empty answer.
    console.lines = {".", "", "x."};
    EXPECT_EQ(ask_cancel("Insert disk ?"), 1);
    EXPECT_EQ(ask_cancel("Insert disk ?"), 0);
    EXPECT_EQ(ask_cancel("Insert disk ?"), 0);
}

TEST_F(Questions, ThroughAHostWithItsFlagsAndCaption) {
    set_host(&host);
    host.answers = {'y', 'n', 'Y', '.', '\0'};
    int32_t word = 0, all = 0;
    EXPECT_EQ(ask_policy("q1", &word, 0), 1);
    EXPECT_EQ(ask_confirm("q2", nullptr), 0);
    EXPECT_EQ(ask_confirm("q3", &all), 1);
    EXPECT_EQ(ask_cancel("q4"), 1);
    EXPECT_EQ(ask_cancel("q5"), 0);
    ASSERT_EQ(host.calls.size(), 5u);
    // A policy question carries 0x07, a confirmation 0x01, with 0x02 added when a word for all is
    // passed, and both cancel questions 0x10.
    const int flags[] = {0x07, 0x01, 0x03, 0x10, 0x10};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(host.calls[i].op, "ask");
        EXPECT_EQ(host.calls[i].caption, "QXENG");
        EXPECT_EQ(host.calls[i].flags, flags[i]);
    }
    EXPECT_EQ(host.calls[0].text, "q1");
    EXPECT_EQ(host.calls[3].text, "q4") << "the host is told what to continue with";
    ask_cancel(nullptr);
    EXPECT_FALSE(host.calls.back().has_text) << "no question: the host shows its default";
    EXPECT_EQ(console.reads, 0);
}

TEST_F(Questions, NamesInQuestionsShowTheirControlCharacters) {
    console.lines = {"n", "", "."};
    int32_t word = 0;
    ask_policy("Target a\x1b]0;x\a\nb exists, overwrite ? [(y)/n/Y/N]", &word, 1);
    ask_confirm("Cannot stat c\rd, proceed ? [y/a/N]", nullptr);
    // Byte 0x1b becomes the octal \033 and the bell \007, while newline and carriage return get
    // their letter forms. The two questions run together because none of them ends in a line
    // break.
    EXPECT_EQ(console.output,
              "Target a\\033]0;x\\007\\nb exists, overwrite ? [(y)/n/Y/N]"
              "Cannot stat c\\rd, proceed ? [y/a/N]");
    set_host(&host);
    host.answers = {'.'};
    ask_cancel("Insert disk with v\x1b.02");
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].text, "Insert disk with v\\033.02");
}

TEST(Printable, TextKeepsItsLinesAndTheBell) {
    EXPECT_EQ(printable_text("a\tb\n"), "a\tb\n");
    EXPECT_EQ(printable_text("x\x1b[2Jy\r\x7f\n"), "x\\033[2Jy\\r\\177\n");
    EXPECT_EQ(printable_text("\a"), "\a") << "the engine's own bell before a disk request";
    // The same string as in the first check: a name has its tab and newline escaped where text
    // keeps them.
    EXPECT_EQ(printable_name("a\tb\n"), "a\\tb\\n");
}

TEST_F(Questions, PolicyAnsweredForAllThroughAHost) {
    set_host(&host);
    host.answers = {'N'};
    int32_t word = POLICY_YES;
    EXPECT_EQ(ask_policy("q", &word, 1), 0);
    // N clears the yes bit and sets the all bit, so the old yes does not survive.
    EXPECT_EQ(word, POLICY_ALL);
}

TEST_F(Questions, BangRunsTheShellAndAsksAgain) {
    ScratchDir dir;
    std::string script = dir / "shell.sh";
    std::string mark = dir / "ran";
    {
        // The inner block closes the stream, so the script is completely written before anything
        // runs it.
        std::ofstream s(script);
        s << "#!/bin/sh\necho x >> " << mark << "\n";
    }
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    // The shell is taken from COMSPEC, so this script stands in for it and leaves one line in the
    // mark file per run.
    setenv("COMSPEC", script.c_str(), 1);
    // The first two answers each run the shell and lead to another read; only the third is handed
    // back, which makes three reads.
    console.lines = {"!", "!ls -l", "y"};
    char answer[ANSWER_SIZE];
    get_answer("Go ? ", answer);
    unsetenv("COMSPEC");
    EXPECT_STREQ(answer, "y");
    EXPECT_EQ(console.reads, 3);
    EXPECT_EQ(read_file(mark), "x\nx\n") << "each answer starting with ! runs the shell once";
    size_t first = console.output.find("Go ? ");
    EXPECT_NE(console.output.find("Go ? ", first + 1), std::string::npos) << "asked again";
}

TEST_F(Questions, EndOfInputIsAnEmptyAnswer) {
    // The buffer starts with other text to show that it is overwritten when no scripted line is
    // left.
    char answer[ANSWER_SIZE] = "junk";
    get_answer(nullptr, answer);
    EXPECT_STREQ(answer, "");
}

}  // namespace
