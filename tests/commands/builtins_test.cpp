/*
 * Runs the touch, chtime and rm built-ins in-process, through their argc/argv functions, and
 * checks the exit status, the text on standard error and what became of the files. Most tests loop
 * over a table of cases and set up files with known times in a scratch directory, so that a
 * changed time can be told from a kept one. Where a command must see a bare relative name, the
 * test makes the scratch directory current for the run and goes back to "/" afterwards. The member
 * that chtime takes its time from is shared state: it is set before a run and cleared after it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_times.h"
#include "archive/tar_member.h"
#include "command_scratch.h"
#include "commands/builtins.h"
#include "commands/dispatcher.h"
#include "commands/option_parser.h"
#include "core/engine_state.h"
#include "osdep/file_attrs.h"
#include "osdep/file_times.h"

namespace {

// Runs a built-in as the dispatcher does: a fresh parse, words it may reorder.
int run(int (*routine)(int, char**), std::vector<std::string> words) {
    // The table points into the strings of words, which was passed by value. The routine may
    // therefore reorder the pointers or write into the text without changing the caller's list.
    std::vector<char*> table;
    for (std::string& w : words) table.push_back(&w[0]);
    // The closing null pointer is there as in a real argv, but it is not counted in the argc
    // passed below.
    table.push_back(nullptr);
    // The option parser keeps its position between calls, so without the reset a second run in the
    // same process would not start at its first word.
    opt_reset();
    return routine(static_cast<int>(words.size()), table.data());
}

// Expected times are built in the local time zone, since the commands read dates as local time.
// Setting tm_isdst to -1 makes mktime work out for itself whether summer time applies; a fixed 0
// would be an hour off on summer dates.
int64_t local_seconds(int year, int month, int day, int hour, int minute, int second = 0) {
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}

// EXPECT is used because ASSERT cannot be used in a function that returns a value. If the call
// fails, the test is marked as failed and goes on with the status it has.
FileStatus status_of(const std::string& path) {
    FileStatus st = {};
    EXPECT_EQ(file_status(path.c_str(), &st), 0) << path;
    return st;
}

// The digits are month, day, hour and minute, then an optional two-digit year: 0102030496 is 2
// January 1996, 03:04. Years from 70 belong to the 1900s and those up to 69 to the 2000s. The
// refused rows are just outside a range (month 13 or 0, day 0 or 32, hour 25, minute 60) or have
// fewer than eight digits.
TEST(TouchDate, Table) {
    std::time_t now = std::time(nullptr);
    const int this_year = std::localtime(&now)->tm_year + 1900;
    struct Case {
        const char* text;
        bool ok;
        int year, month, day, hour, minute;
    } cases[] = {
        {"0102030496", true, 1996, 1, 2, 3, 4},
        {"0102030496999", true, 1996, 1, 2, 3, 4},  // digits after the tenth
        {"1231235970", true, 1970, 12, 31, 23, 59},
        {"0229000000", true, 2000, 2, 29, 0, 0},
        {"0704120069", true, 2069, 7, 4, 12, 0},
        {"1231240099", true, 2000, 1, 1, 0, 0},  // hour 24: the next day
        {"01020304", true, this_year, 1, 2, 3, 4},
        {"010203049", true, this_year, 1, 2, 3, 4},  // nine digits: this year
        {"1301000096", false, 0, 0, 0, 0, 0},
        {"0001000096", false, 0, 0, 0, 0, 0},
        {"0100000096", false, 0, 0, 0, 0, 0},
        {"0132000096", false, 0, 0, 0, 0, 0},
        {"0101250096", false, 0, 0, 0, 0, 0},
        {"0101006096", false, 0, 0, 0, 0, 0},
        {"0102030", false, 0, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int64_t seconds = 0;
        EXPECT_EQ(touch_date(c.text, &seconds), c.ok) << c.text;
        // The result is looked at only after success; for a refused text just the return value
        // counts.
        if (c.ok) {
            EXPECT_EQ(seconds, local_seconds(c.year, c.month, c.day, c.hour, c.minute)) << c.text;
        }
    }
}

using Touch = CommandScratch;

// Both times start in 1990, so the one an option leaves out can be seen to stay. Giving -a and -m
// together means the same as giving neither, and -c makes no difference to a file that exists.
TEST_F(Touch, ADateSetsTheChosenTimes) {
    const int64_t old_time = local_seconds(1990, 6, 1, 12, 0);
    const int64_t date = local_seconds(1996, 1, 2, 3, 4);
    struct Case {
        std::vector<std::string> options;
        bool access_changes, modification_changes;
    } cases[] = {
        {{}, true, true},      {{"-m"}, false, true}, {{"-a"}, true, false},
        {{"-am"}, true, true}, {{"-c"}, true, true},
    };
    for (const Case& c : cases) {
        make_file("F");
        ASSERT_EQ(set_file_times(path("F").c_str(), old_time, old_time), 0);
        // The order is options, date, file. words[1] later names the failing case: it is the
        // option, or the date when there is none.
        std::vector<std::string> words = {"touch"};
        words.insert(words.end(), c.options.begin(), c.options.end());
        words.push_back("0102030496");
        words.push_back(path("F"));
        EXPECT_EQ(run(touch, words), 0);
        FileStatus st = status_of(path("F"));
        EXPECT_EQ(st.atime, c.access_changes ? date : old_time) << words[1];
        EXPECT_EQ(st.mtime, c.modification_changes ? date : old_time) << words[1];
    }
}

// The unchanged access time shows that -m was obeyed although it came last. The date is still
// taken as a date, because a file name follows it.
TEST_F(Touch, OptionsMayFollowTheFiles) {
    const int64_t old_time = local_seconds(1990, 6, 1, 12, 0);
    make_file("F");
    ASSERT_EQ(set_file_times(path("F").c_str(), old_time, old_time), 0);
    EXPECT_EQ(run(touch, {"touch", "0102030496", path("F"), "-m"}), 0);
    FileStatus st = status_of(path("F"));
    EXPECT_EQ(st.atime, old_time);
    EXPECT_EQ(st.mtime, local_seconds(1996, 1, 2, 3, 4));
}

TEST_F(Touch, CreatesMissingFilesUnlessToldNot) {
    const std::time_t before = std::time(nullptr);
    EXPECT_EQ(run(touch, {"touch", path("new")}), 0);
    ASSERT_TRUE(exists("new"));
    // The second of slack is for file systems whose time stamps run slightly behind the clock that
    // was read before the run.
    EXPECT_GE(status_of(path("new")).mtime, static_cast<int64_t>(before) - 1);

    testing::internal::CaptureStderr();
    // With -c a missing file is neither created nor mentioned, but it still counts in the exit
    // status.
    EXPECT_EQ(run(touch, {"touch", "-c", path("missing")}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(exists("missing"));
}

TEST_F(Touch, CountsTheFilesItFailsOnAndGoesOn) {
    const std::string unreachable = path("no/such/dir/f");
    testing::internal::CaptureStderr();
    // The status is the number of files that failed, two of three here. The good file stands
    // between the bad ones, so finding it proves that the first failure did not stop the run.
    EXPECT_EQ(run(touch, {"touch", unreachable, path("ok"), path("no/f2")}), 2);
    std::string err = testing::internal::GetCapturedStderr();
    // The engine's text, then the system's reason.
    const std::string reason = std::string(": ") + std::strerror(ENOENT) + "\n";
    EXPECT_EQ(err, "touch: " + unreachable + " cannot create" + reason + "touch: " + path("no/f2") +
                       " cannot create" + reason);
    EXPECT_TRUE(exists("ok"));
}

// Each of these ends with status 2 before any file is made. Only the end of standard error is
// compared, because the option parser may report first; for -x its message appears twice before
// the usage line.
TEST_F(Touch, UsageAndDateErrors) {
    struct Case {
        std::vector<std::string> words;
        std::string tail;  // how standard error ends
        int option_reports;
    } cases[] = {
        {{"touch"}, "usage: touch [-amc] [mmddhhmm[yy]] file ...\n", 0},
        {{"touch", "-m"}, "usage: touch [-amc] [mmddhhmm[yy]] file ...\n", 0},
        {{"touch", "1301000096", "F"}, "date: bad conversion\n", 0},
        {{"touch", "-x", "F"}, "usage: touch [-amc] [mmddhhmm[yy]] file ...\n", 2},
    };
    std::filesystem::current_path(dir);
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(touch, c.words), 2);
        std::string err = testing::internal::GetCapturedStderr();
        // Without this check, a shorter output would make the subtraction below wrap around and
        // substr throw instead of the test failing with the text shown.
        ASSERT_GE(err.size(), c.tail.size()) << err;
        EXPECT_EQ(err.substr(err.size() - c.tail.size()), c.tail);
        size_t reports = 0;
        // Counts the reports by searching again from one character past the last one found;
        // without the ++at the same report would be found forever.
        for (size_t at = 0; (at = err.find("Command line option 'x'", at)) != std::string::npos; ++at)
            ++reports;
        EXPECT_EQ(reports, static_cast<size_t>(c.option_reports)) << err;
        EXPECT_FALSE(exists("F"));
    }
    std::filesystem::current_path("/");
}

TEST_F(Touch, ALoneOperandIsTheFileWhateverItsName) {
    // Digits are the date only when a file follows them; the date and its
    // errors with a file after them are in the tests above.
    const int64_t old_time = local_seconds(1990, 6, 1, 12, 0);
    struct Case {
        std::vector<std::string> words;
        bool existed;  // the file is there, from 1990, before the run
        int status;
        bool touched;  // the file is there afterwards, with a new time
    } cases[] = {
        {{"touch", "12311200"}, false, 0, true},
        {{"touch", "12311200"}, true, 0, true},
        {{"touch", "-m", "0102030496"}, true, 0, true},
        {{"touch", "1301000096"}, false, 0, true},  // no date, so no bad one
        {{"touch", "-c", "12311200"}, false, 1, false},
    };
    for (const Case& c : cases) {
        const std::string name = c.words.back();
        // Several cases use the same name, so a file left by an earlier case must go before this
        // one starts.
        std::filesystem::remove(path(name));
        if (c.existed) {
            make_file(name);
            ASSERT_EQ(set_file_times(path(name).c_str(), old_time, old_time), 0);
        }
        // The operand has to be the bare digits. With the scratch path in front it would not look
        // like a date, and the case would prove nothing.
        std::filesystem::current_path(dir);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(touch, c.words), c.status) << c.words[1];
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.words[1];
        std::filesystem::current_path("/");
        // Only the -c case ends without a file. For the others the file must exist, whether it was
        // there before or not.
        EXPECT_EQ(exists(name), c.touched) << c.words[1];
        if (c.touched) {
            EXPECT_NE(status_of(path(name)).mtime, old_time) << c.words[1];
        }
    }
}

using Chtime = CommandScratch;

// The base is the member's time, 6 May 1990 07:08:10, and not the file's own from 1985. With -d
// the member's time of day stays, giving 2 January 1996 07:08:10; with -t its date stays and the
// seconds become 0. An expected value of 0 stands for the file's own time.
TEST_F(Chtime, ReplacesTheDateOrTheTimeOfTheMembersTime) {
    struct Case {
        std::vector<std::string> words;  // the file is appended unless "@" is a word
        int64_t expected;
        int status = 0;
    } cases[] = {
        {{"chtime", "-d", "01-02-96", "@"}, local_seconds(1996, 1, 2, 7, 8, 10)},
        {{"chtime", "-d01-02-1996", "@"}, local_seconds(1996, 1, 2, 7, 8, 10)},
        {{"chtime", "@", "-t", "10:30"}, local_seconds(1990, 5, 6, 10, 30, 0)},
        {{"chtime", "-t", "1:30pm", "-d", "12-24-05", "@"}, local_seconds(2005, 12, 24, 13, 30, 0)},
        // Nothing to replace, or nothing that parses: the file keeps its time.
        {{"chtime", "@"}, 0},
        {{"chtime", "-d", "xx", "@"}, 0},
        {{"chtime", "-q", "@"}, 0},
        // Numbers that make no date (the year first, a thirteenth month, a
        // 32nd day with a year): refused, and the file keeps its time.
        {{"chtime", "-d", "2020-01-05", "@"}, 0, 1},
        {{"chtime", "-d", "13-01-20", "@"}, 0, 1},
        {{"chtime", "-d", "1-32-20", "@"}, 0, 1},
        {{"chtime", "-t", "10:30", "-d", "0-5-20", "@"}, 0, 1},
    };
    const int64_t own = local_seconds(1985, 3, 3, 3, 3, 4);
    for (const Case& c : cases) {
        make_file("FILE.TXT");
        ASSERT_EQ(set_file_times(path("FILE.TXT").c_str(), own, own), 0);
        TARMEMBER member;
        unixtime2TARTIME(&member.time, local_seconds(1990, 5, 6, 7, 8, 10));
        set_command_member(&member);
        std::vector<std::string> words;
        // Each "@" becomes the full path of the file at the place where it stands, which lets the
        // cases put options before and after it. Other words are passed as they are.
        for (const std::string& w : c.words) words.push_back(w == "@" ? path("FILE.TXT") : w);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(chtime, words), c.status) << words[1];
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.status) {
            // A refused date is reported with the system's text for EINVAL.
            EXPECT_NE(err.find("Invalid argument"), std::string::npos) << err;
        }
        // The member is a local of this loop, so the shared pointer to it must be cleared before
        // it goes out of scope.
        set_command_member(nullptr);
        FileStatus st = status_of(path("FILE.TXT"));
        const int64_t expected = c.expected ? c.expected : own;
        EXPECT_EQ(st.mtime, expected) << words[1];
        // chtime gives the access time the same value as the modification time.
        EXPECT_EQ(st.atime, expected) << words[1];
    }
}

// With no member set, the time of day can only come from the file itself, so 21:15:30 is kept and
// only the date changes.
TEST_F(Chtime, WithoutAMemberTheFilesOwnTimeOfDayStays) {
    make_file("F");
    const int64_t own = local_seconds(1999, 9, 9, 21, 15, 30);
    ASSERT_EQ(set_file_times(path("F").c_str(), own, own), 0);
    set_command_member(nullptr);
    EXPECT_EQ(run(chtime, {"chtime", "-d", "01-02-96", path("F")}), 0);
    EXPECT_EQ(status_of(path("F")).mtime, local_seconds(1996, 1, 2, 21, 15, 30));
    // A date but no file changes nothing and does not fail.
    EXPECT_EQ(run(chtime, {"chtime", "-d", "01-02-96"}), 0);
}

// With a member the base time is already known, so a bad path first fails when the times are set.
// Without one, chtime has to read the file's own time first and fails there, hence "cannot stat".
// F is a plain file, so a path below it gives ENOTDIR and not ENOENT.
TEST_F(Chtime, NamesTheFileWhoseTimesItCannotSetAndFails) {
    struct Case {
        bool with_member;  // run as a run does, with the file's member
        const char* name;
        int status;
        std::string report;  // the start of standard error, before the reason
        int reason;
    } cases[] = {
        {true, "F", 0, "", 0},
        {true, "F/inside", 1, "chtime: cannot change times on F/inside", ENOTDIR},
        {true, "missing", 1, "chtime: cannot change times on missing", ENOENT},
        {false, "missing", 1, "chtime: cannot stat missing", ENOENT},
    };
    const int64_t own = local_seconds(1985, 3, 3, 3, 3, 4);
    std::filesystem::current_path(dir);
    for (const Case& c : cases) {
        make_file("F");
        ASSERT_EQ(set_file_times("F", own, own), 0);
        TARMEMBER member;
        unixtime2TARTIME(&member.time, local_seconds(1990, 5, 6, 7, 8, 10));
        set_command_member(c.with_member ? &member : nullptr);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(chtime, {"chtime", "-d", "01-02-96", c.name}), c.status) << c.name;
        const std::string err = testing::internal::GetCapturedStderr();
        set_command_member(nullptr);
        // A reason of 0 marks the case that succeeds, where standard error must be empty.
        const std::string expected = c.reason ? c.report + ": " + std::strerror(c.reason) + "\n" : "";
        EXPECT_EQ(err, expected) << c.name;
        // F must keep its 1985 time whenever the command failed on another name.
        EXPECT_EQ(status_of("F").mtime, c.status ? own : local_seconds(1996, 1, 2, 7, 8, 10)) << c.name;
    }
    std::filesystem::current_path("/");
}

using Rm = CommandScratch;

// rm takes no options: "-rf" is the name of a file here and is removed like one. The directory
// "full" after it keeps its contents, so nothing was switched to recursive removal. Neither that
// directory nor the absent path makes the status nonzero.
TEST_F(Rm, RemovesFilesAndEmptyDirectoriesOnly) {
    make_file("f");
    make_file("-rf");
    std::filesystem::create_directory(path("empty"));
    std::filesystem::create_directory(path("full"));
    make_file("full/inside");
    std::filesystem::current_path(dir);
    EXPECT_EQ(run(rm, {"rm", "f", "-rf", "empty", "full", "absent"}), 0);
    std::filesystem::current_path("/");
    EXPECT_FALSE(exists("f"));
    EXPECT_FALSE(exists("-rf"));
    EXPECT_FALSE(exists("empty"));
    EXPECT_TRUE(exists("full/inside"));
}

// In the second case f/inside has to come before f. While f is a plain file, the path fails with
// ENOTDIR; once f is gone it would be a path with nothing at it, which is passed over silently. An
// empty directory named with a final "/." is refused with EINVAL and stays.
TEST_F(Rm, NamesThePathsItCannotRemoveAndFails) {
    struct Case {
        std::vector<std::string> paths;
        int status;
        std::vector<std::pair<std::string, int>> reported;  // path, reason
        std::vector<std::string> gone, kept;
    } cases[] = {
        // Kept without a word, and no failure: a directory that is not
        // empty, a read-only file the user keeps, a path with nothing at it.
        {{"f", "full", "ro", "absent"}, 0, {}, {"f"}, {"full/inside", "ro"}},
        // Each failure is named; the paths after it are still removed.
        {{"f/inside", "g", "empty/.", "f"},
         1,
         {{"f/inside", ENOTDIR}, {"empty/.", EINVAL}},
         {"g", "f"},
         {"empty"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a tree of its own, so what one case keeps, such as the read-only file,
        // cannot affect the next.
        const std::string at = "case" + std::to_string(++n) + "/";
        make_file(at + "f");
        make_file(at + "g");
        make_file(at + "full/inside");
        // create_directory does not make missing parents. The make_file calls above have already
        // brought the case's directory into being, so they must stay first.
        std::filesystem::create_directory(path(at + "empty"));
        make_file(at + "ro");
        std::filesystem::permissions(path(at + "ro"), std::filesystem::perms::owner_read);
        readonly_delete_policy = POLICY_ALL;  // "N": keep every read-only file
        std::filesystem::current_path(dir);
        std::vector<std::string> words = {"rm"};
        for (const std::string& p : c.paths) words.push_back(at + p);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(rm, words), c.status) << at;
        const std::string err = testing::internal::GetCapturedStderr();
        std::filesystem::current_path("/");
        std::string expected;
        // The messages must appear in the order of the paths given, each with the reason for that
        // path.
        for (const auto& [p, reason] : c.reported)
            expected += "rm: cannot remove " + at + p + ": " + std::strerror(reason) + "\n";
        EXPECT_EQ(err, expected) << at;
        for (const std::string& p : c.gone) EXPECT_FALSE(exists(at + p)) << at + p;
        for (const std::string& p : c.kept) EXPECT_TRUE(exists(at + p)) << at + p;
    }
}

}  // namespace
