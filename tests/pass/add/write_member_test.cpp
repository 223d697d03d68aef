// Writing members: how much of a member fits a volume, the parts a member
// is split into, and what a real archive holds afterwards.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "add_scratch.h"
#include "archive/archive_ops.h"
#include "archive/read_buffer.h"
#include "archive/rirazo.h"
#include "archive/tar_file.h"
#include "archive/tar_member.h"
#include "archive/volume_write.h"
#include "core/engine_state.h"
#include "osdep/file_io.h"
#include "pass/pass_ctx.h"
#include "pass/write_member.h"
#include "support/recording_host.h"

namespace {

// A measuring archive put back to an unused state (they live for the run).
TARFILE* fresh_measure(int which) {
    TARFILE* m = measure_archive(which);
    // With room and state at zero, the next write_member to this archive starts its first volume
    // by itself, which the two-volume test relies on. Tests that set their own room also set state
    // to STATE_WRITTEN.
    m->room = m->volumes = m->overhead = m->state = 0;
    // These archives are shared between tests, so the variant is set here too and does not depend
    // on who used the archive last.
    m->variant = VARIANT_RIRAZO;
    return m;
}

class WriteMember : public AddScratch {
protected:
    // A plain member of a RIRAZO archive: its header lengths are that format's.
    void member_for(const char* name, int32_t size) {
        // Each call replaces the previous member. It is built on the fixture's own format object,
        // so part sizes can be asked for with no archive open; tests that write to a real file
        // point archive at it afterwards.
        member = std::make_unique<TARMEMBER>(&format);
        std::strcpy(member->name, name);
        // Both lengths start out equal, as for an unsplit member. They differ once a part is cut:
        // the numbers line then carries the part's length followed by the whole file's.
        member->size = member->size_of_file = size;
        member->level = 1;
        member->nm1 = NM1_WHOLE;
    }
    static void sparse(const char* name, int64_t size) {
        std::ofstream(name, std::ios::binary).flush();
        // Growing an empty file gives it the wanted length, reading as zeros, without writing a
        // million bytes.
        std::filesystem::resize_file(name, static_cast<uintmax_t>(size));
    }
    // Declared before member so that it is destroyed after it, as member was built with its
    // address.
    RIRAZOFILE format;
    std::unique_ptr<TARMEMBER> member;
};

TEST_F(WriteMember, PartSizeIsHeaderTrailerAndData) {
    member_for("dir/file.bin", 1000000);
    // 40 + name (12) + the nine numbers line; trailer: digits + 8.
    const std::string numbers = "1 0 13 400000 1000000 0 0 0 0";
    // The numbers line here is 29 characters, so the total is 40 + 12 + 29 + 6 + 8 + 400000 =
    // 400095. The 6 counts the digits of 400000, which appear in both header and trailer, so the
    // overhead itself depends on how much data the part takes.
    EXPECT_EQ(member_part_size(member.get(), 400000),
              static_cast<int32_t>(40 + 12 + numbers.size() + 6 + 8 + 400000));
}

TEST_F(WriteMember, FitPartCutsAMemberToTheRoomLeft) {
    member_for("dir/file.bin", 1000000);
    TARFILE* m = fresh_measure(0);
    m->state = STATE_WRITTEN;
    struct Case {
        int32_t room;
        int32_t remaining;
        bool whole;
    };
    // By the sum in the test above, a whole part of 1000000 bytes needs about 97 more for header
    // and trailer, so 1000100 barely holds it. At the other end, a room of 99 leaves only a dozen
    // or so bytes for data.
    const Case cases[] = {{400000, 1000000, false},
                          {1500, 1000000, false},
                          {99, 1000000, false},
                          {1000100, 1000000, true},
                          {2000000, 1000000, true}};
    for (const Case& c : cases) {
        m->room = c.room;
        // fit_part rewrites the kind bits, so they are put back to whole for each case; otherwise
        // a case would start from the NM1_CONTINUED of the one before.
        member->nm1 = 0x100 | NM1_WHOLE;
        int32_t fit = fit_part(m, member.get(), c.remaining);
        EXPECT_EQ(member->fit, fit);
        EXPECT_EQ(member->nm1 & 0x100, 0x100) << "the compression flag stays";
        if (c.whole) {
            EXPECT_EQ(fit, c.remaining);
            EXPECT_EQ(member->nm1 & NM1_KIND_MASK, NM1_WHOLE);
            continue;
        }
        EXPECT_EQ(member->nm1 & NM1_KIND_MASK, NM1_CONTINUED) << c.room;
        ASSERT_GT(fit, 0) << c.room;
        int32_t total = member_part_size(member.get(), fit);
        EXPECT_LE(total, c.room) << "a part never exceeds the room";
        // An exact fill is not always possible. Going from 9 to 10 data bytes adds one byte of
        // data and one digit in each of the two places the length is written, three bytes in all,
        // so a room that falls between those totals keeps one or two bytes unused.
        EXPECT_GE(total, c.room - 2) << "and leaves at most a byte or two of it";
    }
    m->room = 8;
    EXPECT_EQ(fit_part(m, member.get(), 1000000), 0) << "less than the smallest part";
    // A tar member cannot be cut: it waits for a volume that holds it.
    m->room = 400000;
    m->variant = VARIANT_UNIX_TAR;
    EXPECT_EQ(fit_part(m, member.get(), 1000000), 0);
    // The measuring archive outlives this test, so its variant is restored.
    m->variant = VARIANT_RIRAZO;
}

TEST_F(WriteMember, MeasuringSplitsAMemberOverTwoVolumes) {
    // The first file leaves roughly 213,900 of the 1,213,952 bytes free. The second therefore gets
    // a first part of about that size, less its header and trailer, and its remaining 786,000 or
    // so bytes open volume two.
    sparse("first.bin", 1000000);
    sparse("second.bin", 1000000);
    TARFILE* m = fresh_measure(0);  // 1,213,952 bytes a volume
    // Splitting depends on this flag: with it at 0 a member is written as one whole part whatever
    // the room, as the test after this one shows.
    engine_state->go_on = 1;

    member_for("first.bin", 1000000);
    ASSERT_EQ(write_member(member.get(), "measure", PASS_MEASURE, m), 1);
    EXPECT_EQ(m->volumes, 1) << "the first part primes the first volume";
    const int32_t first_total = member_part_size(member.get(), 1000000);
    EXPECT_EQ(m->room, 1213952 - first_total);
    EXPECT_EQ(member->done, 1000000);

    member_for("second.bin", 1000000);
    const int32_t room_before = m->room;
    ASSERT_EQ(write_member(member.get(), "measure", PASS_MEASURE, m), 1);
    EXPECT_EQ(m->volumes, 2);
    EXPECT_EQ(member->nm1 & NM1_KIND_MASK, NM1_FINAL_PART) << "the last part is the final one";
    // With just two parts, the offset at which the final one starts is also the length of the
    // first.
    const int32_t first_part = static_cast<int32_t>(member->start_from);
    const int32_t second_part = 1000000 - first_part;
    ASSERT_GT(first_part, 0);
    // The part sizes as each part was written: the kind and offset are in
    // its numbers line.
    member->nm1 = NM1_CONTINUED;
    member->start_from = 0;
    const int32_t s1 = member_part_size(member.get(), first_part);
    member->nm1 = NM1_FINAL_PART;
    member->start_from = static_cast<uint32_t>(first_part);
    const int32_t s2 = member_part_size(member.get(), second_part);
    EXPECT_LE(s1, room_before);
    EXPECT_GE(s1, room_before - 2);
    // Room is counted afresh for each volume, so only the second part is taken off here, while
    // overhead keeps adding up across members and volumes.
    EXPECT_EQ(m->room, 1213952 - s2);
    EXPECT_EQ(m->overhead, (first_total - 1000000) + (s1 - first_part) + (s2 - second_part))
        << "header and trailer bytes of the three parts";
}

TEST_F(WriteMember, WithoutVolumesAMemberIsOneWholePart) {
    sparse("big.bin", 1000000);
    TARFILE* m = fresh_measure(2);  // 362,496 bytes a volume
    m->state = STATE_WRITTEN;
    // Far too little for the member, so a split would show if the room were consulted while go_on
    // is 0.
    m->room = 1000;
    engine_state->go_on = 0;
    member_for("big.bin", 1000000);
    ASSERT_EQ(write_member(member.get(), "measure", PASS_MEASURE, m), 1);
    EXPECT_EQ(member->nm1 & NM1_KIND_MASK, NM1_WHOLE);
    EXPECT_EQ(member->start_from, 0u);
    EXPECT_EQ(m->volumes, 0);
}

// Uses the same member helpers, but writes to archive files that taropen creates in the scratch
// directory.
class RealArchive : public WriteMember {
protected:
    TARFILE* create(const char* path, int32_t kind = VARIANT_RIRAZO) {
        engine_state->new_kind = kind;
        return taropen(path, static_cast<int32_t>(PASS_CREATE | PASS_ADD | PASS_NO_ASK), kind);
    }
};

TEST_F(RealArchive, CanWriteProbesWithoutMovingThePosition) {
    TARFILE* a = create("probe.rz");
    ASSERT_NE(a, nullptr);
    int fd = stream_fd(a->file);
    EXPECT_EQ(can_write(a, 100), 1);
    // Seeking by 0 from the current position only reports it. Position and size are taken from the
    // descriptor, beneath the stream's buffering.
    EXPECT_EQ(qx_lseek(fd, 0, SEEK_CUR), 0);
    EXPECT_EQ(qx_fd_size(fd), 0) << "a probe past the end leaves no byte behind";
    EXPECT_GT(space_left(a, 100), 100);
    tar_close(a);
}

TEST_F(RealArchive, MemberWrittenIsReadBackWithItsNumbersAndBytes) {
    std::string data(5000, '\0');
    // The values wrap at 256 (index 36 gives 255, index 37 gives 6) and neighbours always differ,
    // so bytes shifted by one or two places would not compare equal.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 3);
    file("data.bin", data);
    TARFILE* a = create("one.rz");
    ASSERT_NE(a, nullptr);
    // write_member is given no archive below and writes to the current one, so gtar_tp must be set
    // first. It is cleared again once that archive is closed.
    gtar_tp = a;
    engine_state->go_on = 1;  // the room checks run on a real disk too
    member_for("data.bin", 5000);
    member->archive = a;
    // Shows up in decimal as the 32 in the expected numbers line.
    member->attr = 0x20;
    ASSERT_EQ(write_member(member.get(), "one.rz", PASS_CREATE | PASS_ADD, nullptr), 1);
    EXPECT_EQ(member->file, nullptr) << "the source is closed";
    ASSERT_EQ(a->members.size(), 1u);
    EXPECT_EQ(a->members[0].nm1, NM1_WHOLE);
    EXPECT_EQ(a->state, STATE_WRITTEN);
    a->write_end();
    tar_close(a);
    gtar_tp = nullptr;

    std::string bytes = read_all("one.rz");
    const std::string head = std::string(sig_primary) + "\r\ndata.bin\r\n1 0 13 5000 5000 0 0 32 0\r\n";
    ASSERT_EQ(bytes.size(), head.size() + 5000 + 12);
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    EXPECT_EQ(bytes.substr(head.size(), 5000), data);
    // The trailer is the length's four digits plus eight more bytes. Its size is given explicitly
    // because it contains a NUL, at which a plain literal would end.
    EXPECT_EQ(bytes.substr(head.size() + 5000), std::string("5000 0001\0\r\n", 12));
}

TEST_F(RealArchive, RangeLineOfEachPartWhenVerbose) {
    file("data.bin", std::string(5000, 'd'));
    RecordingHost host;
    set_host(&host);
    engine_state->verbose = 1;
    TARFILE* a = create("parts.rz");
    ASSERT_NE(a, nullptr);
    member_for("data.bin", 5000);
    member->archive = a;
    // write_member_part is called directly here, so the test opens and closes the source that
    // write_member would otherwise handle.
    ASSERT_EQ(member->open_source(), 1);
    write_member_part(a, member.get(), 0, 5000, 5000);
    // The last three arguments are the offset, the bytes still to go and the bytes in this part.
    // The printed end is inclusive, so 100 bytes from 0 give 0..99, and "(end)" marks the split
    // part that uses up what remains.
    write_member_part(a, member.get(), 0, 5000, 100);
    write_member_part(a, member.get(), 100, 4900, 4900);
    member->close();
    EXPECT_EQ(host.printed, " a data.bin 5000 bytes\n a data.bin 0..99\n a data.bin 100..4999 (end)\n");
    tar_close(a);
    engine_reset();
}

TEST_F(RealArchive, SourceThatCannotBeOpenedWritesNothing) {
    TARFILE* a = create("none.rz");
    ASSERT_NE(a, nullptr);
    member_for("no-such-file", 10);
    member->archive = a;
    engine_state->go_on = 0;
    // The source has to open before anything is written: on failure the file is still empty and no
    // member is listed.
    EXPECT_EQ(write_member(member.get(), "none.rz", PASS_CREATE | PASS_ADD, a), 0);
    EXPECT_EQ(engine_state->error, 5);
    EXPECT_EQ(qx_fd_size(stream_fd(a->file)), 0);
    EXPECT_TRUE(a->members.empty());
    tar_close(a);
}

// The header is written before the data: when the file turns out shorter
// than its size said, the member is written again with the size read, so
// that it never claims bytes the file did not hold.
TEST_F(RealArchive, SourceThatShrankIsStoredAsItWasRead) {
    file("short.bin", std::string(3000, 's'));
    file("next.bin", "after");
    TARFILE* a = create("shrank.rz");
    ASSERT_NE(a, nullptr);
    engine_state->go_on = 0;
    member_for("short.bin", 5000);  // the size the listing saw
    member->archive = a;
    // A shorter source is not an error: the call succeeds and error stays 0.
    EXPECT_EQ(write_member(member.get(), "shrank.rz", PASS_CREATE | PASS_ADD, a), 1);
    EXPECT_EQ(engine_state->error, 0);
    // A second member shows that the archive continues right behind the rewritten one. Had the
    // first header kept 5000, a reader would skip too far and miss this one.
    member_for("next.bin", 5);
    member->archive = a;
    EXPECT_EQ(write_member(member.get(), "shrank.rz", PASS_CREATE | PASS_ADD, a), 1);
    a->write_end();
    tar_close(a);

    TARFILE* r = taropen("shrank.rz", OPEN_READ, VARIANT_RIRAZO);
    ASSERT_NE(r, nullptr);
    TARMEMBER m;
    ASSERT_EQ(tar_next_header(r, &m), 1);
    EXPECT_EQ(m.size, 3000);
    EXPECT_EQ(m.size_of_file, 3000);
    std::string got(3000, '?');
    ASSERT_EQ(tar_read(got.data(), 1, 3000, r, "test"), 3000);
    EXPECT_EQ(got, std::string(3000, 's'));
    tar_end_member(r, &m);
    ASSERT_EQ(tar_next_header(r, &m), 1) << "the member after it is found";
    EXPECT_STREQ(m.name, "next.bin");
    tar_close(r);
}

TEST_F(RealArchive, EmptyFileBecomesAMemberWithoutData) {
    file("empty", "");
    TARFILE* a = create("empty.tar", VARIANT_UNIX_TAR);
    ASSERT_NE(a, nullptr);
    engine_state->go_on = 1;
    member_for("empty", 0);
    member->archive = a;
    // A length of 0 must not be mistaken for the 0 that fit_part returns when nothing fits, so the
    // room checks are on here.
    ASSERT_EQ(write_member(member.get(), "empty.tar", PASS_CREATE | PASS_ADD, a), 1);
    ASSERT_EQ(a->members.size(), 1u);
    a->write_end();
    tar_close(a);
    EXPECT_EQ(read_all("empty.tar").size(), 512u + 1024u) << "one header, no data, the end blocks";
}

TEST_F(RealArchive, NamesAreStoredAsExtractionWouldWriteThem) {
    file("b/f", "f");
    // This file exists so that w2 does: the path "w2/../../b/f" can only be opened if w2 is a real
    // directory.
    file("w/w2/keep");
    file("w/here", "h");
    file("w/..w/g", "g");
    ASSERT_EQ(::chdir("w"), 0);
    struct Case {
        std::string given;
        std::string stored;
    };
    // Everything up to the last ".." that climbs out is dropped: in "w2/../../b/f" the first ".."
    // cancels w2, the second leaves the directory, and "b/f" remains. An absolute path loses just
    // its leading slash, and "./" is kept.
    const Case cases[] = {
        {"../b/f", "b/f"},
        {"w2/../../b/f", "b/f"},
        {root() + "/b/f", root().substr(1) + "/b/f"},
        {"./here", "./here"},
        {"here", "here"},
        {"..w/g", "..w/g"},  // only a whole ".." part leads outside
    };
    TARFILE* a = create("names.rz");
    ASSERT_NE(a, nullptr);
    engine_state->go_on = 0;
    for (const Case& c : cases) {
        // The size of 1 matches the single byte in each source file.
        member_for("", 1);
        std::snprintf(member->name, sizeof member->name, "%s", c.given.c_str());
        member->archive = a;
        ASSERT_EQ(write_member(member.get(), "names.rz", PASS_CREATE | PASS_ADD, a), 1) << c.given;
        // All cases go into one archive, so the member just written is the last in its list.
        EXPECT_EQ(std::string(a->member_name(a->members.size() - 1)), c.stored) << c.given;
    }
    tar_close(a);
}

}  // namespace
