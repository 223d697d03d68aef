/*
 * Checks how magic_strcat_slash appends a name to a destination directory held in the same buffer.
 * With a prefix of 0 the name loses its drives and leading separators, and a name with .. as a
 * whole part is skipped. With a nonzero prefix the name is one found under a path argument, and
 * the prefix decides how much of its front is dropped. Refusals leave the destination as it was
 * and print a report that the scripted console captures.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/engine_init.h"
#include "core/engine.h"
#include "pass/path_qualify.h"
#include "support/recording_host.h"
#include "support/scratch_dir.h"

namespace {

// Expected paths are written with "/" and compared in the platform's form.
std::string native(std::string p) {
    // Where PATH_SEP is already a slash this changes nothing, so the same tables serve either
    // separator.
    for (char& c : p)
        if (c == '/') c = PATH_SEP;
    return p;
}

// console is declared before scope because scope holds its address; members are destroyed in
// reverse, so the console outlives the scope.
struct MagicStrcat : ::testing::Test {
    ScratchDir d;
    ScriptedConsole console;
    ConsoleScope scope{&console};
    void SetUp() override { engine_init(); }
    void TearDown() override { engine_init(); }
};

TEST_F(MagicStrcat, MemberNamesStayUnderTheDestination) {
    struct Case {
        const char* dest;
        const char* name;
        int result;
        const char* expected;
    } cases[] = {
        {"out", "C:\\docs\\a.txt", MAGIC_OK, "out/docs/a.txt"},
        {"out", "C:b.txt", MAGIC_OK, "out/b.txt"},
        {"out", "C:\\D:x.txt", MAGIC_OK, "out/x.txt"},
        {"out", "docs/a.txt", MAGIC_OK, "out/docs/a.txt"},
        {"out", "docs\\sub\\a.txt", MAGIC_OK, "out/docs/sub/a.txt"},
        {"out/", "a.txt", MAGIC_OK, "out/a.txt"},
        {"out", "\\a.txt", MAGIC_OK, "out/a.txt"},
        {"out", "/etc/passwd", MAGIC_OK, "out/etc/passwd"},
        {"out", "//srv/share/f", MAGIC_OK, "out/srv/share/f"},
        {"out", "C:\\\\x", MAGIC_OK, "out/x"},
        {"out", "a/..b/c..", MAGIC_OK, "out/a/..b/c.."},
        {"out", "dir/", MAGIC_OK, "out/dir/"},
        {"out", "../evil", MAGIC_SKIP, "out"},
        {"out", "a/../../evil", MAGIC_SKIP, "out"},
        {"out", "a\\..\\..\\evil", MAGIC_SKIP, "out"},
        {"out", "C:..\\evil", MAGIC_SKIP, "out"},
        {"out", "/..", MAGIC_SKIP, "out"},
        {"out", "..", MAGIC_SKIP, "out"},
    };
    for (const Case& c : cases) {
        char dest[PATH_BUF];
        std::strcpy(dest, c.dest);
        // The console is shared by the whole table, so a report left from an earlier row would
        // break the check for silence in a later one.
        console.output.clear();
        EXPECT_EQ(magic_strcat_slash(dest, c.name, 0), c.result) << c.name;
        EXPECT_EQ(std::string(dest), c.result == MAGIC_OK ? native(c.expected) : std::string(c.dest))
            << c.name;
        if (c.result == MAGIC_SKIP)
            EXPECT_NE(console.output.find(c.name), std::string::npos) << "the report names " << c.name;
        else
            EXPECT_EQ(console.output, "") << c.name;
    }
}

TEST_F(MagicStrcat, TargetsThatDoNotFitAreRefused) {
    char dest[PATH_BUF];
    std::string long_dir(200, 'd');
    std::strcpy(dest, long_dir.c_str());
    std::string name(60, 'n');
    EXPECT_EQ(magic_strcat_slash(dest, name.c_str(), 0), MAGIC_TOO_LONG);
    EXPECT_EQ(std::string(dest), long_dir) << "nothing half-written";
    EXPECT_NE(console.output.find(name), std::string::npos);

    // The directory takes 200 characters, the separator 1 and the name PATH_BUF - 202, which gives
    // PATH_BUF - 1 and leaves one byte for the terminator. The buffer can be reused here only
    // because the refusal above left it unchanged.
    std::string fits(PATH_BUF - 1 - long_dir.size() - 1, 'n');
    EXPECT_EQ(magic_strcat_slash(dest, fits.c_str(), 0), MAGIC_OK) << "exactly full is fine";
    EXPECT_EQ(std::strlen(dest), PATH_BUF - 1);

    // The result would be 3 + 1 + 12 = 16 characters, and with its terminator 17 bytes, one more
    // than small holds.
    char small[16] = "out";
    EXPECT_EQ(magic_strcat_slash(small, "abcdefghijkl", 0, sizeof small), MAGIC_TOO_LONG);
    EXPECT_STREQ(small, "out");
}

TEST_F(MagicStrcat, FilesFoundUnderAPathArgument) {
    d.file("work/src/sub/f.txt");
    d.file("work/single.txt");
    d.dir("dst");
    InDirectory in(d / "work");
    // What is kept starts after the last separator inside the prefix. For ../work/src/f.txt with 7
    // the prefix is ../work, so work/src/f.txt remains; for src/sub/f.txt with 5 it is src/s, so
    // sub/f.txt remains. With 3 the prefix src has no separator and the whole name stays.
    struct Case {
        const char* name;
        int prefix;
        const char* expected;
    } cases[] = {
        {"src/sub/f.txt", 3, "/dst/src/sub/f.txt"},  // the argument's own name is kept
        {"src\\sub\\f.txt", 3, "/dst/src/sub/f.txt"},
        {"./sub2/f.txt", 1, "/dst/sub2/f.txt"},  // "." adds nothing
        {"../work/src/f.txt", 7, "/dst/work/src/f.txt"},
        {"single.txt", 10, "/dst/single.txt"},   // the argument is the file itself
        {"src/sub/f.txt", 5, "/dst/sub/f.txt"},  // an argument "src/s*" reaching into sub
    };
    for (const Case& c : cases) {
        char dest[PATH_BUF];
        std::strcpy(dest, (d / "dst").c_str());
        EXPECT_EQ(magic_strcat_slash(dest, c.name, c.prefix), MAGIC_OK) << c.name;
        EXPECT_EQ(std::string(dest), native(d.path() + c.expected)) << c.name << " / " << c.prefix;
    }
}

}  // namespace
