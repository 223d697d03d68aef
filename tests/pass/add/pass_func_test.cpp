// The per-file routine of moving and copying: what the member routine
// receives for each file, the lent stream, the removal of emptied source
// directories, and the destination that a move does not walk into.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "add_scratch.h"
#include "archive/archive_ops.h"
#include "archive/read_buffer.h"
#include "archive/tar_file.h"
#include "archive/tar_member.h"
#include "core/engine_state.h"
#include "pass/other_operations.h"
#include "pass/path_qualify.h"
#include "pass/path_walk.h"

namespace {

// What the routine was given for one file, copied so that it can be compared after the walk has
// ended.
struct Call {
    std::string name;
    int root_len;
    std::string destination;
    std::string data;
};
// The routine is a plain function and its op argument carries the root length, so its record and
// its settings live at file scope. SetUp resets them for each test.
std::vector<Call> calls;
bool remove_source = false;
int answer = 0;

int recording_routine(void* op, TARFILE* archive, TARMEMBER* member, pass_ctx* ctx) {
    Call c{member->name, *static_cast<int*>(op), ctx->names[0], ""};
    // Only a copy brings an open stream. The data is cut to what was really read, so a failed read
    // shows as empty text instead of zero bytes.
    if (archive->file) {
        c.data.resize(static_cast<size_t>(member->size));
        long got = tar_read(c.data.data(), 1, c.data.size(), archive, "test");
        c.data.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    calls.push_back(c);
    if (remove_source) std::filesystem::remove(member->name);  // what a rename does
    return answer;
}

class PassFunc : public AddScratch {
protected:
    // Opening "dest" with OPEN_NO_STREAM gives an archive that has no file of its own, which is
    // why a stream can be lent to it. The root length 4 covers "src/", so "src/a.txt" counts as
    // "a.txt" from there on.
    void SetUp() override {
        AddScratch::SetUp();
        calls.clear();
        remove_source = false;
        answer = 0;
        file("src/a.txt", "alpha");
        file("src/sub/b.txt", "beta, a little longer");
        dir("dest");
        destination = taropen("dest", OPEN_NO_STREAM, VARIANT_RIRAZO);
        ASSERT_NE(destination, nullptr);
        walk.tar_name = "dest";
        walk.flags = OPEN_NO_STREAM;
        walk.archive = destination;
        walk.root_len = 4;
        walk.routine = recording_routine;
    }
    // rename_to is engine-wide; left set, it would keep a later test's walk out of that directory.
    void TearDown() override {
        tar_close(destination);
        rename_to[0] = '\0';
        AddScratch::TearDown();
    }
    // Sorted, because the order in which a directory lists its files is not fixed.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Call& c : calls) out.push_back(c.name);
        std::sort(out.begin(), out.end());
        return out;
    }
    TARFILE* destination = nullptr;
    TARWALK walk;
};

TEST_F(PassFunc, CopyLendsEachFileAsTheArchiveStream) {
    walk.copy = 1;
    EXPECT_EQ(atPathTraverse("src", nullptr, tar_pass_func, &walk), 0);
    ASSERT_EQ(calls.size(), 2u);
    for (const Call& c : calls) {
        EXPECT_EQ(c.root_len, 4);
        EXPECT_EQ(c.destination, "dest");
        EXPECT_EQ(c.data, c.name == "src/a.txt" ? "alpha" : "beta, a little longer")
            << c.name << ": the bytes of this file, none of the one before";
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"src/a.txt", "src/sub/b.txt"}));
    EXPECT_EQ(destination->file, nullptr) << "the lent stream is taken back";
}

// A directory can be removed only when it is empty: the routine takes each file away, then src/sub
// can go, and src last. Without remove_source the files would stay and hold both directories.
TEST_F(PassFunc, MoveRemovesEachSourceDirectoryAfterItsContents) {
    walk.copy = 0;
    remove_source = true;
    atPathTraverse("src", nullptr, tar_pass_func, &walk);
    EXPECT_EQ(names(), (std::vector<std::string>{"src/a.txt", "src/sub/b.txt"}));
    EXPECT_TRUE(calls[0].data.empty()) << "a move reads nothing";
    EXPECT_FALSE(std::filesystem::exists("src")) << "emptied directories are removed";
}

// A walk that entered the destination could meet files it had just moved there. So c.txt must not
// reach the routine, although it lies below the source.
TEST_F(PassFunc, MoveDoesNotEnterItsOwnDestination) {
    file("src/into/c.txt", "c");
    ASSERT_EQ(qualify_directory(rename_to, "src/into"), 0);
    walk.copy = 0;
    atPathTraverse("src", nullptr, tar_pass_func, &walk);
    EXPECT_EQ(names(), (std::vector<std::string>{"src/a.txt", "src/sub/b.txt"}));
    EXPECT_TRUE(std::filesystem::exists("src/into/c.txt"));
}

// Two files are waiting and one call is made. Which file comes first is left open, so only the
// number is checked.
TEST_F(PassFunc, RoutineThatFailsStopsTheWalk) {
    answer = 1;
    walk.copy = 1;
    atPathTraverse("src", nullptr, tar_pass_func, &walk);
    EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
