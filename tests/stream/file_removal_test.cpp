/*
 * Exercises remove_path on real files in a ScratchDir while a RecordingHost answers its questions.
 * Each test starts from engine_init with that host installed; answers are queued before the call,
 * and the recorded calls show whether a question was asked. readonly_delete_policy outlives a
 * call, so tests set it back to 0 where a fresh question is wanted. The file system is then
 * checked for what went and what stayed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "archive/engine_init.h"
#include "core/engine.h"
#include "stream/file_removal.h"
#include "support/recording_host.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

struct Removal : ::testing::Test {
    ScratchDir d;
    RecordingHost host;
    void SetUp() override {
        engine_init();
        set_host(&host);
    }
    void TearDown() override { engine_init(); }

    // Mode 0444 alone does not stop an unlink, which needs write permission on the directory, so
    // what keeps the file is the answer to the question.
    std::string locked(const std::string& name) {
        std::string p = d.file(name);
        ::chmod(p.c_str(), 0444);
        return p;
    }
    int questions() const {
        int n = 0;
        for (const HostCall& c : host.calls) n += c.op == "ask";
        return n;
    }
};

TEST_F(Removal, FilesAndDirectoriesWithoutQuestions) {
    std::string f = d.file("plain");
    std::string empty = d.dir("empty");
    std::string full = d.dir("full");
    d.file("full/inside");
    remove_path(f.c_str());
    remove_path(empty.c_str());
    remove_path(full.c_str());
    remove_path((d / "missing").c_str());
    EXPECT_FALSE(fs::exists(f));
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_TRUE(fs::exists(d / "full/inside")) << "a directory that is not empty stays";

    ASSERT_EQ(::symlink(full.c_str(), (d / "link").c_str()), 0);
    remove_path((d / "link").c_str());
    // is_symlink looks at the link itself, where exists would follow it to the directory that
    // stays.
    EXPECT_FALSE(fs::is_symlink(d / "link")) << "a link to a directory goes as a link";
    EXPECT_TRUE(fs::exists(d / "full/inside")) << "and what it points to stays";
    EXPECT_TRUE(host.calls.empty()) << "silently";
}

TEST_F(Removal, ReadOnlyFilesAskFirst) {
    struct Case {
        char answer;  // '\0': the default
        bool removed;
    } cases[] = {{'y', true}, {'n', false}, {'\0', true}};
    for (const Case& c : cases) {
        readonly_delete_policy = 0;
        host.calls.clear();
        host.answers = {c.answer};
        std::string p = locked("ro");
        remove_path(p.c_str());
        ASSERT_EQ(questions(), 1) << c.answer;
        EXPECT_EQ(host.calls.back().text, p + " readonly attribute set, delete ? [(y)/n/Y/N]");
        EXPECT_EQ(fs::exists(p), !c.removed) << c.answer;
        if (fs::exists(p)) {
            struct stat s;
            ::stat(p.c_str(), &s);
            EXPECT_EQ(s.st_mode & 0777, 0444u) << "a file kept is kept as it was";
            // The next round creates the same name, and a normal user could not open the leftover
            // 0444 file for writing.
            fs::remove(p);
        }
    }
}

TEST_F(Removal, AnswersForAllAreKept) {
    readonly_delete_policy = 0;
    host.answers = {'Y'};
    // One answer is queued for three files: a second question would find the queue empty and get
    // the default, which deletes, so the count is what proves that Y was kept.
    for (const char* name : {"a", "b", "c"}) remove_path(locked(name).c_str());
    EXPECT_EQ(questions(), 1);
    EXPECT_FALSE(fs::exists(d / "c"));

    host.calls.clear();
    // Still holding Y, the policy would delete d, e and f without asking and leave N unused.
    readonly_delete_policy = 0;
    host.answers = {'N'};
    for (const char* name : {"d", "e", "f"}) remove_path(locked(name).c_str());
    EXPECT_EQ(questions(), 1);
    EXPECT_TRUE(fs::exists(d / "d"));
    EXPECT_TRUE(fs::exists(d / "f")) << "later read-only files are left without asking";

    host.calls.clear();
    // The policy from N is still in force here.
    remove_path(d.file("writable").c_str());
    EXPECT_FALSE(fs::exists(d / "writable")) << "the policy is about read-only files only";
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(Removal, TellsWhetherThePathWasRemoved) {
    d.file("file");
    d.dir("empty");
    d.dir("hollow");
    d.file("full/inside");
    ASSERT_EQ(::symlink((d / "full").c_str(), (d / "link").c_str()), 0);
    struct Case {
        const char* name;
        char answer;  // to the read-only question, when it is asked
        int result;
    } cases[] = {
        {"file", 0, 0},
        {"empty", 0, 0},
        {"link", 0, 0},                 // the link goes, the directory stays
        {"full", 0, 0},                 // not empty: it stays, and that is no failure
        {"kept", 'n', 0},               // read-only, kept as the user asked
        {"gone", 'y', 0},               // read-only, removed as the user asked
        {"missing", 0, ENOENT},         // nothing there
        {"full/inside/x", 0, ENOTDIR},  // a file on the way
        {"hollow/.", 0, EINVAL},        // a directory the system will not remove
        {"full/.", 0, 0},               // nor this one, but it is not empty either
    };
    // One tree serves all rows, in order: full and full/inside must survive the link and full rows
    // for those that use them later.
    for (const Case& c : cases) {
        readonly_delete_policy = 0;
        host.answers = {c.answer};
        // Rows with an answer make their own read-only file here, so missing stays missing.
        if (c.answer) locked(c.name);
        EXPECT_EQ(remove_path((d / c.name).c_str()), c.result) << c.name << " " << c.answer;
    }
    EXPECT_TRUE(fs::exists(d / "full/inside"));
    EXPECT_TRUE(fs::exists(d / "kept"));
    EXPECT_FALSE(fs::exists(d / "gone"));
}

}  // namespace
