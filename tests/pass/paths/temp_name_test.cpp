/*
 * Covers the life of temporary names: choosing the directory from the environment, counting to a
 * free name from a template, creating the file, and remembering which files this run made.
 * make_temp_name only finds a free name, while make_temp_file also creates the file and returns an
 * open descriptor that the caller closes. The record of names outlasts the files themselves and is
 * emptied by forget_temp_history.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

#include <fcntl.h>

#include "osdep/temp_registry.h"
#include "pass/path_qualify.h"
#include "support/scratch_dir.h"

namespace {

// All three variables must start out unset, or the first check in DirectoryChoice would not see
// the /tmp fallback.
struct TempNames : ::testing::Test {
    ScratchDir d;
    EnvScope temp{"TEMP", nullptr};
    EnvScope tmp{"TMP", nullptr};
    EnvScope tmpdir{"TMPDIR", nullptr};
};

std::string dir_of(const std::string& p) { return p.substr(0, p.find_last_of(PATH_SEP)); }
std::string name_of(const std::string& p) { return p.substr(p.find_last_of(PATH_SEP) + 1); }

// The variables are set from the lowest rank to the highest, so each new one has to win over those
// already set: TEMP, then TMP, then TMPDIR, then /tmp.
TEST_F(TempNames, DirectoryChoice) {
    ScratchDir other;
    char buf[PATH_BUF];
    ASSERT_EQ(temp_directory(buf), 0);
    EXPECT_STREQ(buf, "/tmp");
    ::setenv("TMPDIR", other.path().c_str(), 1);
    ASSERT_EQ(temp_directory(buf), 0);
    EXPECT_EQ(std::string(buf), other.path());
    ::setenv("TMP", d.path().c_str(), 1);
    ASSERT_EQ(temp_directory(buf), 0);
    EXPECT_EQ(std::string(buf), d.path()) << "TMP before TMPDIR";
    ::setenv("TEMP", other.path().c_str(), 1);
    ASSERT_EQ(temp_directory(buf), 0);
    EXPECT_EQ(std::string(buf), other.path()) << "TEMP first";
    ::setenv("TEMP", "", 1);
    ASSERT_EQ(temp_directory(buf), 0);
    EXPECT_EQ(std::string(buf), d.path()) << "an empty value counts as unset";
    ::setenv("TEMP", std::string(300, 't').c_str(), 1);
    // TMP still names a usable directory here, so an overlong TEMP is an error and not a reason to
    // try the next variable.
    EXPECT_EQ(temp_directory(buf), -1);
    char name[PATH_BUF];
    EXPECT_EQ(make_temp_name(name), -1);
    EXPECT_STREQ(name, "");
}

TEST_F(TempNames, TemplatesAndUniqueness) {
    ::setenv("TMP", d.path().c_str(), 1);
    for (const char* tmpl : {TEMP_TEMPLATE_MEMBER, TEMP_TEMPLATE_UPDATE, TEMP_TEMPLATE_PACKED}) {
        char name[PATH_BUF];
        ASSERT_EQ(make_temp_name(name, tmpl), 0);
        EXPECT_EQ(dir_of(name), d.path());
        // The name is the template's first three characters followed by five that replace the X's.
        std::string base = name_of(name);
        EXPECT_EQ(base.size(), 8u);
        EXPECT_EQ(base.substr(0, 3), std::string(tmpl, 3));
        EXPECT_EQ(base.find('X'), std::string::npos) << base;
    }
    char name[PATH_BUF];
    ASSERT_EQ(make_temp_name(name, nullptr), 0);
    EXPECT_EQ(name_of(name).substr(0, 3), "lzz") << "the default template";

    // Names already taken are passed over, whatever they are.
    std::set<std::string> seen;
    // Each name is taken before the next is asked for, by a directory in odd rounds and a link in
    // even ones. The link points at nothing, so a test for existence that follows links would
    // wrongly find its name free.
    for (int i = 0; i < 5; ++i) {
        char n[PATH_BUF];
        ASSERT_EQ(make_temp_name(n, "trqXXXXX"), 0);
        EXPECT_TRUE(seen.insert(n).second) << n;
        if (i % 2)
            d.dir(name_of(n));
        else
            ASSERT_EQ(::symlink("/nonexistent", n), 0) << "a dangling link takes its name too";
    }
}

TEST_F(TempNames, CountingOnFromTheLastFiveCharacters) {
    ::setenv("TMP", d.path().c_str(), 1);
    // The last five characters are the counter: 00009 goes on to 00010, and 99999 wraps to 00000
    // without touching the ab before it. In abcdefg the part cdefg is no number, so it is replaced
    // by 00000. The last two rows can both expect ab00000 because asking for a name does not
    // create the file.
    struct Case {
        const char* tmpl;
        const char* taken;
        const char* expected;
    } cases[] = {
        {"ab00009", "ab00009", "ab00010"},
        {"ab99999", "ab99999", "ab00000"},
        {"abcdefg", "abcdefg", "ab00000"},  // no number there: count from 0
    };
    for (const Case& c : cases) {
        d.file(c.taken);
        char name[PATH_BUF];
        ASSERT_EQ(make_temp_name(name, c.tmpl), 0) << c.tmpl;
        EXPECT_EQ(name_of(name), c.expected) << c.tmpl;
    }
    // Two names in a row are taken, so the count has to pass both 00001 and 00002.
    d.file("zz00001");
    d.file("zz00002");
    char name[PATH_BUF];
    ASSERT_EQ(make_temp_name(name, "zz00001"), 0);
    EXPECT_EQ(name_of(name), "zz00003");
}

TEST_F(TempNames, FilesAreCreatedExclusivelyForTheOwner) {
    ::setenv("TEMP", d.path().c_str(), 1);
    char first[PATH_BUF], second[PATH_BUF];
    int a = make_temp_file(first, "ccqXXXXX");
    // The same template and directory are used twice, so the second call must step past the file
    // the first one made.
    int b = make_temp_file(second, "ccqXXXXX");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_STRNE(first, second);
    struct stat s;
    ASSERT_EQ(::fstat(a, &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);
    EXPECT_TRUE(S_ISREG(s.st_mode));
    EXPECT_EQ(::write(a, "x", 1), 1) << "open for writing";
    ::close(a);
    ::close(b);

    ::setenv("TEMP", (d / "missing").c_str(), 1);
    char none[PATH_BUF];
    // No other number could help when the directory itself is missing, so the call has to give up
    // rather than go on counting.
    EXPECT_EQ(make_temp_file(none), -1) << "a missing directory is not mended by counting";
}

// A walk over the temporary directory must know the run's own files from
// the user's, by any spelling of their path and after they are gone.
TEST_F(TempNames, TheRunKnowsItsOwnFilesAfterTheyAreGone) {
    ::setenv("TEMP", d.path().c_str(), 1);
    char named[PATH_BUF];
    const int fd = make_temp_file(named);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(made_by_this_run(named));
    ASSERT_EQ(::unlink(named), 0);
    EXPECT_TRUE(made_by_this_run(named)) << "gone, still ours";
    // The same file by a relative path with a detour.
    const std::string base = name_of(named);
    char was[PATH_BUF];
    ASSERT_NE(::getcwd(was, sizeof was), nullptr);
    ASSERT_EQ(::chdir(d.path().c_str()), 0);
    // No x was created in the scratch directory, so the detour has to be resolved without entering
    // it.
    EXPECT_TRUE(made_by_this_run(("./x/../" + base).c_str()));
    EXPECT_FALSE(made_by_this_run("./lzz99999"));
    ASSERT_EQ(::chdir(was), 0);
    EXPECT_FALSE(made_by_this_run((d / "other" + "/" + base).c_str()))
        << "the same name elsewhere is not ours";

    // An unnamed file shows in the directory only a moment; its name is
    // noted all the same, and a name someone else held is not.
    const int unnamed = make_unnamed_temp_file("uuqXXXXX");
    ASSERT_GE(unnamed, 0);
    ::close(unnamed);
    char taken[PATH_BUF];
    ASSERT_EQ(make_temp_name(taken, "tkqXXXXX"), 0);
    // This plays the user taking the free name before the run does. make_temp_file then starts
    // from the same template, meets that file and moves on, and only the name it really created
    // may be recorded.
    const int users = ::open(taken, O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(users, 0);
    ::close(users);
    char mine[PATH_BUF];
    const int counted = make_temp_file(mine, "tkqXXXXX");
    ASSERT_GE(counted, 0);
    ::close(counted);
    EXPECT_STRNE(mine, taken);
    EXPECT_TRUE(made_by_this_run(mine));
    EXPECT_FALSE(made_by_this_run(taken)) << "the user's file the count stepped over";

    forget_temp_history();
    EXPECT_FALSE(made_by_this_run(named)) << "a new run starts with none";
    EXPECT_FALSE(made_by_this_run(mine));
}

}  // namespace
