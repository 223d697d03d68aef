/*
 * Runs commands against real files and judges them by what is left on disk, by the return value
 * and by the counters. A search record gives the entry kind, which decides whether a built-in
 * acts; other words start an external program directly. The return value tells whether the whole
 * run should stop, so a command that merely fails still gives 0 and shows up in
 * command_exit_failures() instead.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "command_scratch.h"
#include "commands/command_template.h"
#include "commands/dispatcher.h"
#include "osdep/dir_search.h"
#include "osdep/file_attrs.h"

namespace {

// Builds the smallest record for a kind: the directory attribute separates directories from files,
// and visit separates the second meeting with a directory from the first.
dta entry(int kind) {
    dta d = {};
    if (kind != ENTRY_FILE) d.attr = FA_DIREC;
    d.visit = kind == ENTRY_DIR_SECOND ? 1 : 0;
    return d;
}

TEST(EntryKind, FromTheSearchRecord) {
    // No record counts as a file, which is why the tests below can pass nullptr and still have
    // touch run.
    EXPECT_EQ(entry_kind(nullptr), ENTRY_FILE);
    for (int kind : {ENTRY_FILE, ENTRY_DIR_FIRST, ENTRY_DIR_SECOND}) {
        dta d = entry(kind);
        EXPECT_EQ(entry_kind(&d), kind);
    }
}

TEST(FindBuiltin, ByExactNameOnly) {
    struct Case {
        const char* word;
        const char* row;
    } cases[] = {
        {"chtime", "chtime"}, {"rm", "rm"},        {"rmdir", nullptr},   {"touch", "touch"},
        {"touchy", nullptr},  {"r", nullptr},      {"RM", nullptr},      {"xrm", nullptr},
        {"ls", nullptr},      {"rms.sh", nullptr}, {"chtimes", nullptr},
    };
    for (const Case& c : cases) {
        const BuiltinCommand* row = find_builtin(c.word);
        if (!c.row) {
            EXPECT_EQ(row, nullptr) << c.word;
        } else {
            // A fatal check, because the next line reads through row.
            ASSERT_NE(row, nullptr) << c.word;
            EXPECT_STREQ(row->name, c.row);
        }
    }
    EXPECT_TRUE(is_interpreter_command("DEL"));
    EXPECT_TRUE(is_interpreter_command("mk"));
    EXPECT_FALSE(is_interpreter_command("md"));
    EXPECT_FALSE(is_interpreter_command("cd"));
}

using Dispatch = CommandScratch;

// Which built-in runs for which kind of entry: touch makes a missing file
// when it runs, rm removes an empty directory when it runs.
TEST_F(Dispatch, BuiltinsRunOnlyForTheirKinds) {
    struct Case {
        const char* command;
        int kind;
        bool runs;
    } cases[] = {
        {"touch", ENTRY_FILE, true}, {"touch", ENTRY_DIR_FIRST, false}, {"touch", ENTRY_DIR_SECOND, false},
        {"rm", ENTRY_FILE, true},    {"rm", ENTRY_DIR_FIRST, false},    {"rm", ENTRY_DIR_SECOND, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new name for each case, so that nothing left by an earlier case can decide a later
        // one.
        std::string name = "e" + std::to_string(n++);
        bool is_rm = std::string(c.command).rfind("rm", 0) == 0;
        // rm gets a real empty directory even in the ENTRY_FILE case: the kind comes from the
        // record alone, not from the disk.
        if (is_rm) std::filesystem::create_directory(path(name));
        dta d = entry(c.kind);
        std::vector<std::string> words = expand_command_words(c.command, path(name).c_str());
        // A built-in skipped for its kind also returns 0, so only the disk can tell the cases
        // apart.
        EXPECT_EQ(run_command_words(words, &d), 0);
        // The evidence is opposite for the two commands: rm ran if the name is gone, touch ran if
        // it has appeared.
        bool ran = is_rm ? !exists(name) : exists(name);
        EXPECT_EQ(ran, c.runs) << c.command << " kind " << c.kind;
    }
}

TEST_F(Dispatch, TheLineFormSplitsQuotedPaths) {
    std::string line = "touch \"" + path("a b") + "\"";
    EXPECT_EQ(run_command(line.c_str(), nullptr), 0);
    EXPECT_TRUE(exists("a b"));
    // "a" would exist if the quoted path had been split at its space.
    EXPECT_FALSE(exists("a"));
}

// A program other than a built-in gets the file name as one argument: no
// command interpreter sees the ";", the "$(...)" or the back quotes.
TEST_F(Dispatch, ProgramsGetTheFileNameAsOneWordWithoutAShell) {
    const std::string evil = "x; touch pwned1 $(touch pwned2) `touch pwned3` 'q\" > out";
    // The name is passed as a relative path, so the scratch directory must be current; anything a
    // shell planted would land there too, where exists() looks.
    std::filesystem::current_path(dir);
    for (const char* program : {"/usr/bin/touch", "cp"}) {
        std::vector<std::string> words;
        if (std::string(program) == "cp") {
            make_file("src");
            words = expand_command_words("cp src $p", evil.c_str());
        } else {
            words = expand_command_words(program, evil.c_str());
        }
        ASSERT_EQ(run_command_words(words, nullptr), 0) << program;
        EXPECT_TRUE(exists(evil)) << program;
        for (const char* planted : {"pwned1", "pwned2", "pwned3", "out", "x"})
            EXPECT_FALSE(exists(planted)) << program << " made " << planted;
        // Otherwise the file made by touch would satisfy the check for cp in the next round.
        std::filesystem::remove(path(evil));
    }
    std::filesystem::current_path("/");
}

TEST_F(Dispatch, AProgramThatCannotStartIsReportedAndStopsTheRun) {
    InstalledConsole console;
    testing::internal::CaptureStderr();
    std::vector<std::string> words = {"qx-no-such-program-here", "f"};
    // The counters carry over between runs, so each is zeroed before an exact number is expected.
    start_failures = 0;
    EXPECT_NE(run_command_words(words, nullptr), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(command_start_failures(), 1);
    // The failed start is told by the return value, the counter and the message, while the
    // engine's own error stays unset.
    EXPECT_EQ(engine_state->error, ERR_NONE);
    EXPECT_NE(err.find("qx-no-such-program-here"), std::string::npos) << err;

    // A program that runs and fails is no reason to stop, but it is counted;
    // so is a built-in that fails on its file.
    command_failures = 0;
    EXPECT_EQ(run_command_words({"false"}, nullptr), 0);
    EXPECT_EQ(run_command_words({"true"}, nullptr), 0);
    // Two programs ran and "true" added nothing, so the count is 1; the failing touch below makes
    // it 2.
    EXPECT_EQ(command_exit_failures(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_command_words({"touch", "-c", path("none")}, nullptr), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(command_exit_failures(), 2);
}

TEST_F(Dispatch, VerboseShowsEachCommand) {
    InstalledConsole console;
    engine_state->verbose = 1;
    run_command_words(expand_command_words("touch", path("v w").c_str()), nullptr);
    // A line is shown just as it was given, its three spaces kept, whereas words are joined anew
    // with quotes where needed.
    run_command("true   one", nullptr);
    EXPECT_EQ(console.output, "[cmd] touch \"" + path("v w") + "\"\n[cmd] true   one\n");
    // The line as shown: a name's control characters escaped.
    console.output.clear();
    // Byte 0x1b is shown as octal \033 and the name's newline as \n; the one real newline in the
    // output ends the log line.
    run_command_words({"true", "a\x1b[2Jb\n"}, nullptr);
    EXPECT_EQ(console.output, "[cmd] true a\\033[2Jb\\n\n");
}

}  // namespace
