// Volume names and the disk question: which file each volume is, and when
// the user is asked for it.
#include <string>

#include <gtest/gtest.h>

#include "archive/tar_file.h"
#include "archive/volume_names.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "osdep/paths.h"
#include "support/recording_host.h"
#include "volume_scratch.h"

namespace {

std::string renamed(const char* name, int32_t number) {
    char buf[PATH_BUF];
    std::snprintf(buf, sizeof buf, "%s", name);
    volume_file_name(buf, number);
    return buf;
}

// The platform's spelling: six characters of the stem where volume names
// are short (Windows), the whole stem elsewhere.
const char* spelled(const char* short_name, const char* long_name) {
    return SHORT_VOLUME_NAMES ? short_name : long_name;
}

TEST(VolumeFileName, NameNumberedInThePlatformsSpelling) {
    struct Case {
        const char* name;
        int32_t number;
        const char* expected;
    } cases[] = {
        {"backup.tar", 2, "backup02.tar"},
        {"backup.tar", 12, "backup12.tar"},
        {"backup.tar", 100, "backup100.tar"},
        {"archive", 3, spelled("archiv03", "archive03")},    // no extension
        {"ab.rz", 2, "ab02.rz"},                             // short names are not padded
        {"my.set.tar", 4, "my.set04.tar"},                   // the last dot splits
        {".profile", 2, spelled(".profi02", ".profile02")},  // a leading dot is no extension
        {"backup_monday.rz", 2, spelled("backup02.rz", "backup_monday02.rz")},
        {"a", 5, "a05"},  // one character is not split
        {"x.", 2, "x02."},
    };
    for (const Case& c : cases) EXPECT_EQ(renamed(c.name, c.number), c.expected) << c.name << " " << c.number;
}

TEST(VolumeFileName, EitherSpellingOnRequest) {
    std::string out;
    ASSERT_TRUE(volume_path_spelled("d/backup_monday.rz", 2, true, &out));
    EXPECT_EQ(out, std::string("d") + PATH_SEP + "backup02.rz");
    ASSERT_TRUE(volume_path_spelled("d/backup_monday.rz", 2, false, &out));
    EXPECT_EQ(out, std::string("d") + PATH_SEP + "backup_monday02.rz");
    ASSERT_TRUE(volume_path_spelled("backup_monday.rz", 1, true, &out));
    EXPECT_EQ(out, "backup_monday.rz") << "the first volume is the archive's own name";
}

class NextVolumeName : public VolumeScratch {
protected:
    void SetUp() override {
        VolumeScratch::SetUp();
        set_host(&host);
        no_bell = 1;
    }
    // Outlives the engine's reference, which TearDown drops.
    RecordingHost host;

    std::string next(const char* base, int32_t flags, int* result = nullptr) {
        char dst[PATH_BUF] = "";
        int r = next_volume_name(dst, base, flags);
        if (result) *result = r;
        return dst;
    }
    // The questions put to the host, in order.
    static std::vector<std::string> asked(const RecordingHost& host) {
        std::vector<std::string> out;
        for (const HostCall& c : host.calls)
            if (c.op == "ask" && c.flags != ASK_NOTICE) out.push_back(c.text);
        return out;
    }
};

TEST_F(NextVolumeName, FirstVolumeIsTheBaseWithoutAQuestionThenNumberedInItsDirectory) {
    std::filesystem::create_directories("sets");
    file("sets/backup02.tar");
    int r = -1;
    EXPECT_EQ(next("sets/backup.tar", OPEN_READ, &r), "sets/backup.tar");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(first_volume_flag, 0);
    std::string second = next("sets/backup.tar", OPEN_READ, &r);
    EXPECT_EQ(second, std::string("sets") + PATH_SEP + "backup02.tar");
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(asked(host).empty()) << "both volumes are there: no disk is asked for";
    EXPECT_EQ(current_volume, 3);
}

TEST_F(NextVolumeName, MissingVolumeIsAskedForWithOrForByDirection) {
    struct Case {
        int32_t flags;
        int32_t side_by_side;
        const char* question;  // null: no question
    } cases[] = {
        {OPEN_READ, 0, "Insert disk with set02.rz"},
        {OPEN_CREATE, 0, "Insert disk for set02.rz"},
        // Volume files made beside the first: the writer just creates it,
        // the reader still asks (the file may have to be fetched).
        {OPEN_CREATE, 1, nullptr},
        {OPEN_READ, 1, "Insert disk with set02.rz"},
    };
    for (const Case& c : cases) {
        host.calls.clear();
        volumes_side_by_side = c.side_by_side;
        current_volume = 2;
        first_volume_flag = 0;
        int r = -1;
        EXPECT_EQ(next("set.rz", c.flags, &r), "set02.rz");
        EXPECT_EQ(r, 0);
        std::vector<std::string> q = asked(host);
        if (c.question) {
            ASSERT_EQ(q.size(), 1u) << c.flags;
            EXPECT_EQ(q[0], c.question);
        } else {
            EXPECT_TRUE(q.empty()) << q[0];
        }
    }
}

TEST_F(NextVolumeName, CancelAtTheDiskQuestionStopsWithAnError) {
    host.answers = {'.'};
    current_volume = 3;
    first_volume_flag = 0;
    int r = -1;
    EXPECT_EQ(next("set.rz", OPEN_READ, &r), "set03.rz");
    EXPECT_EQ(r, 1);
    EXPECT_EQ(engine_state->error, ERR_OPEN) << "a set read without its volume is not complete";
}

TEST_F(NextVolumeName, BareDriveGivesNumberedTarFilesAndAsksForTheSecond) {
    char first[PATH_BUF] = "a:", second[PATH_BUF] = "a:";
    join_path(first, "1.tar");
    join_path(second, "2.tar");
    EXPECT_EQ(next("a:", OPEN_READ), first);
    EXPECT_TRUE(asked(host).empty());
    EXPECT_EQ(next("a:", OPEN_READ), second);
    ASSERT_EQ(asked(host).size(), 1u);
    EXPECT_EQ(asked(host)[0], std::string("Insert disk with ") + second);
}

TEST_F(NextVolumeName, NameThatDoesNotFitIsAnErrorNotCut) {
    // 254 characters: the base fits a path, its second volume's name does not.
    std::string base = std::string(243, 'd') + "/backup.tar";
    current_volume = 2;
    first_volume_flag = 0;
    int r = -1;
    testing::internal::CaptureStderr();
    next(base.c_str(), OPEN_CREATE, &r);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, 1);
    EXPECT_EQ(engine_state->error, ERR_ERRNO);
    EXPECT_TRUE(asked(host).empty());
    EXPECT_NE(err.find(base), std::string::npos) << err;
}

TEST(VolumeNumberOf, RecognisesOnlyTheSetsOwnVolumeNames) {
    const int32_t short_three = SHORT_VOLUME_NAMES ? 3 : 0, long_three = SHORT_VOLUME_NAMES ? 0 : 3;
    struct Case {
        const char* base;
        const char* name;
        int32_t expected;
    } cases[] = {
        {"backup.tar", "backup02.tar", 2},
        {"dir/backup.tar", "backup17.tar", 17},
        {"backup.tar", "backup100.tar", 100},
        {"archive", "archiv03", short_three},
        {"archive", "archive03", long_three},
        {"v1.rz", "v102.rz", 2},          // digits of the name itself are passed over
        {"backup.tar", "backup.tar", 0},  // the first volume is the archive's own name
        {"backup.tar", "backup01.tar", 0},
        {"backup.tar", "backup2.tar", 0},  // volume numbers have two digits at least
        {"backup.tar", "backup02.rz", 0},
        {"backup.tar", "other02.tar", 0},
        {"backup.tar", "backup02.tar.bak", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(volume_number_of(c.base, c.name), c.expected) << c.base << " " << c.name;
}

}  // namespace
