// Putting the temporary archive in the original's place: the bytes before
// an appended archive stay, the access bits stay, and when a file cannot be
// opened nothing of the original changes and the temporary archive goes.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "archive/tar_file.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "pass/update_context.h"
#include "update_scratch.h"

namespace {

// update_context is shared by the whole program, so it is reset on both sides of each test;
// otherwise paths or an archive object from one test would reach the next.
class CopyOver : public UpdateScratch {
protected:
    void SetUp() override {
        UpdateScratch::SetUp();
        reset_update_context(update_context);
    }
    void TearDown() override {
        reset_update_context(update_context);
        UpdateScratch::TearDown();
    }
    static void name_files(const char* archive, const char* temp) {
        std::snprintf(update_context.path, sizeof update_context.path, "%s", archive);
        std::snprintf(update_context.temp_path, sizeof update_context.temp_path, "%s", temp);
    }
    // The archive object the loading pass leaves open; it only tells where
    // the archive begins.
    static void open_archive_at(int64_t offset) {
        // The test does not delete this object: copytar2tar is expected to dispose of it and leave
        // the pointer null.
        update_context.archive = new TARFILE();
        update_context.archive->base_offset = offset;
    }
};

TEST_F(CopyOver, KeepsTheLeadingBytesAndTheAccessBits) {
    file("setup.bin", "PROGRAM|old archive bytes");
    ::chmod("setup.bin", 0640);
    file("tmp/trq00001", "new archive");
    name_files("setup.bin", "tmp/trq00001");
    // PROGRAM| is 8 bytes long, so the old archive begins at offset 8 and only what follows is
    // replaced.
    open_archive_at(8);
    EXPECT_EQ(copytar2tar(), 0);
    EXPECT_EQ(contents("setup.bin"), "PROGRAM|new archive");
    struct stat st {};
    ASSERT_EQ(::stat("setup.bin", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(update_context.archive, nullptr);
    EXPECT_TRUE(temp_files().empty());
    EXPECT_EQ(update_context.temp_path[0], '\0');
}

TEST_F(CopyOver, AWholeFileArchiveIsReplacedWhole) {
    // No archive object is opened here, so the new bytes go in from the start of the file. The old
    // content is longer on purpose: any of its tail left after short would show.
    file("ar.rz", "a much longer old archive than the new one");
    file("tmp/trq00002", "short");
    name_files("ar.rz", "tmp/trq00002");
    EXPECT_EQ(copytar2tar(), 0);
    EXPECT_EQ(contents("ar.rz"), "short");
}

TEST_F(CopyOver, NothingChangesWhenAFileCannotBeOpened) {
    struct Case {
        const char* what;
        const char* archive;
        const char* temp;
        bool make_temp;
    };
    const Case cases[] = {
        {"no temporary archive", "ar.rz", "tmp/trq-missing", false},
        {"no directory for the new file", "gone/ar.rz", "tmp/trq00003", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        file("ar.rz", "original");
        if (c.make_temp) file(c.temp, "new");
        name_files(c.archive, c.temp);
        // The previous row leaves ERR_OPEN behind, which would let this row pass without setting
        // it.
        engine_state->error = ERR_NONE;
        EXPECT_EQ(copytar2tar(), ERR_OPEN);
        EXPECT_EQ(engine_state->error, ERR_OPEN);
        EXPECT_EQ(contents("ar.rz"), "original");
        // The missing directory must not be created on the way to failing, and the temporary
        // archive goes even though it was never copied.
        EXPECT_FALSE(std::filesystem::exists("gone"));
        EXPECT_TRUE(temp_files().empty());
    }
}

}  // namespace
