// What an extraction tells its observer: each directory it made and each
// file that took its target's place (new or not), in member order however
// many threads decode, and nothing of a member that failed or was kept.
#include "pass/extract_observer.h"
#include "core/questions.h"
#include "extract_fixture.h"
#include "osdep/file_attrs.h"
#include "osdep/file_identity.h"

namespace {

struct Told : ExtractObserver {
    std::vector<std::string> directories;
    std::vector<std::pair<std::string, bool>> files;
    void directory_made(const char* path) override { directories.push_back(path); }
    void file_placed(const char* path, bool was_new, const FileStatus* status) override {
        files.emplace_back(path, was_new);
        if (status) {
            // What the descriptor said is what a look by name says.
            FileStatus by_name;
            EXPECT_EQ(link_status(path, &by_name), 0);
            EXPECT_EQ(status->size, by_name.size) << path;
            EXPECT_EQ(status->mtime, by_name.mtime) << path;
            EXPECT_EQ(status->is_regular, 1) << path;
            ++with_status;
        }
    }
    int with_status = 0;
};

FixtureMember compressed(const std::string& name, const std::string& archive, const std::string& member,
                         int32_t plain) {
    return FixtureMember{name, fixture_member_data(archive, member), NM1_WHOLE | NM1_COMPRESSED, plain};
}

TEST_F(ExtractTest, TheObserverIsToldWhatWasMadeInMemberOrder) {
    const FixtureMember hello = compressed("d/e/a", "lh2_222.tar", "lh2_222_eas\\EAS\\hello.txt", 420);
    ASSERT_FALSE(hello.data.empty());
    FixtureMember damaged = compressed("d/bad", "lh2_222.tar", "lh2_222_eas\\Apply-Ea.Cmd", 505);
    damaged.data[damaged.data.size() / 2] ^= 0x5a;
    const std::vector<FixtureMember> members = {
        hello, FixtureMember{"d/s", "stored bytes"}, damaged,
        compressed("d/e/f/b", "lh2_222.tar", "lh2_222_eas\\Apply-Ea.Cmd", 505), FixtureMember{"top", "t"}};
    const std::string d = dest.string() + "/";
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        fs::remove_all(dest);
        engine_init();
        set_host(&host);
        decode_threads = threads;
        Told told;
        {
            ExtractionObserved observed(&told);
            extract(rirazo_archive(members));
            finish_extract_pass();
        }
        EXPECT_EQ(extract_failures(), 1);
        EXPECT_EQ(told.directories,
                  (std::vector<std::string>{dest.string(), d + "d", d + "d/e", d + "d/e/f"}));
        const std::vector<std::pair<std::string, bool>> fresh = {
            {d + "d/e/a", true}, {d + "d/s", true}, {d + "d/e/f/b", true}, {d + "top", true}};
        EXPECT_EQ(told.files, fresh);

        // Again over what is there: replaced files are told as not new, a
        // file kept is not told at all.
        engine_init();
        set_host(&host);
        decode_threads = threads;
        overwrite_policy = POLICY_YES | POLICY_ALL;
        equivalent_policy = POLICY_ALL;
        fs::remove(dest / "d/s");
        fs::last_write_time(dest / "top", fs::file_time_type::clock::now() + std::chrono::hours(24));
        newer_policy = POLICY_YES | POLICY_ALL;  // the newer "top" is kept
        Told again;
        {
            ExtractionObserved observed(&again);
            extract(rirazo_archive(members));
            finish_extract_pass();
        }
        EXPECT_TRUE(again.directories.empty());
        const std::vector<std::pair<std::string, bool>> over = {
            {d + "d/e/a", false}, {d + "d/s", true}, {d + "d/e/f/b", false}};
        EXPECT_EQ(again.files, over);
    }
}

}  // namespace
