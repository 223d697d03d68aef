// RIRAZO members: the bytes the writer helpers make, and the reader.
#include <gtest/gtest.h>

#include "archive/engine_init.h"
#include "archive/member_names.h"
#include "archive/test_fixtures.h"

using namespace fixtures;

namespace {

// Checks the member layout from both sides: a signature line, a name line, a line of numbers, the
// data, and a trailer with the size and an end flag. Some tests compare the bytes from
// constru_head and constru_tail, while others write or build an archive and walk it back. The
// resync tests seek into the middle of a file and expect tar_recover to stop at the next
// signature, ready for tar_next_header. The name tests at the end need no archive.
class RirazoTest : public ::testing::Test {
protected:
    void SetUp() override { engine_init(); }
    TempDir dir_;
};

TEST_F(RirazoTest, HeaderAndTrailerBytes) {
    RIRAZOFILE a;
    TARMEMBER m;
    fill_member(&m, {"setup.ini", std::string(737, 'x'), 269});
    // fill_member sets both sizes alike. A different value here shows which number in the header
    // is which.
    m.size_of_file = 1835;
    ArchiveBlock head, tail;
    // 81 is 34 + 2 for the signature line, 9 + 2 for the name and 32 + 2 for the numbers. With a
    // null block the same length is returned and nothing is handed out.
    ASSERT_EQ(a.constru_head(&m, 737, &head), 81);
    EXPECT_EQ(a.constru_head(&m, 737, nullptr), 81);
    const std::string h(head.get(), 81);
    EXPECT_EQ(h, std::string(sig_primary) + "\r\nsetup.ini\r\n1 3 269 737 1835 45056 8012 32 0\r\n");
    ASSERT_EQ(a.constru_tail(&m, 737, &tail), 11);
    // The trailer has a zero byte between the flag and CR LF, so the expected text needs an
    // explicit length: 3 + 1 + 4 + 1 + 2 = 11. A five-digit size makes it 13.
    EXPECT_EQ(std::string(tail.get(), 11), std::string("737 0000\0\r\n", 11));
    EXPECT_EQ(a.constru_tail(&m, 11874, nullptr), 13);
}

TEST_F(RirazoTest, WriteThenReadRoundTrip) {
    const std::string path = dir_.file("a.rz");
    TARFILE* w = taropen(path.c_str(), OPEN_CREATE | MODE_NO_ASK, VARIANT_RIRAZO);
    ASSERT_NE(w, nullptr);
    // 70000 bytes are more than one read buffer holds, so skipping this member goes past a block.
    const std::vector<MemberSpec> specs = {{"DOC\\README.TXT", "hello"}, {"b.bin", std::string(70000, 'q')}};
    for (const MemberSpec& s : specs) {
        TARMEMBER m;
        fill_member(&m, s);
        ArchiveBlock head, tail;
        int32_t hl = w->constru_head(&m, m.size, &head);
        zfwrite(head.get(), 1, static_cast<size_t>(hl), w->file, "");
        zfwrite(s.data.data(), 1, s.data.size(), w->file, "");
        int32_t tl = w->constru_tail(&m, m.size, &tail);
        zfwrite(tail.get(), 1, static_cast<size_t>(tl), w->file, "");
        w->add_header_copy(m);
    }
    // Each constru_tail wrote the flag 0000. write_end must turn the last one into 0001, so it
    // comes after all members and before the close.
    w->write_end();
    tar_close(w);

    const std::string bytes = read_file(path);
    // The whole trailer is 13 bytes. Dropping the first two digits of the size leaves the 11
    // compared here.
    EXPECT_EQ(bytes.substr(bytes.size() - 11), std::string("70000 0001\0\r\n", 13).substr(2));
    WalkResult r = walk_archive(path);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.names, (std::vector<std::string>{std::string("DOC") + PATH_SEP + "README.TXT", "b.bin"}));
    EXPECT_EQ(r.sizes, (std::vector<int32_t>{5, 70000}));
    // ERR_EOF is how a normal walk ends, not a failure.
    EXPECT_EQ(r.error, ERR_EOF);
    EXPECT_EQ(r.state, STATE_LAST_SEEN);
}

TEST_F(RirazoTest, WriteEndOnEmptyArchiveWritesNothing) {
    const std::string path = dir_.file("empty.rz");
    TARFILE* w = taropen(path.c_str(), OPEN_CREATE | MODE_NO_ASK, VARIANT_RIRAZO);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->write_end(), 0);
    tar_close(w);
    EXPECT_EQ(read_file(path), "");
}

// The time and date are in the packed DOS form. 45056 is 22 * 2048, so the hour is 22. 8012 is 15
// * 512 + 10 * 32 + 12, which is year 1980 + 15, month 10, day 12.
TEST_F(RirazoTest, HeaderFieldsAndTime) {
    const std::string path = dir_.file("t.rz");
    write_file(path, rirazo_bytes({{"x", "abc", 269, 45056, 8012}}));
    TARFILE* a = taropen(path.c_str(), OPEN_READ, VARIANT_RIRAZO);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->variant, VARIANT_RIRAZO);
    EXPECT_EQ(a->runtime_class()->name, std::string("RIRAZOFILE"));
    TARMEMBER m(a);
    ASSERT_EQ(tar_next_header(a, &m), 1);
    EXPECT_EQ(m.hdr_pos, 0);
    EXPECT_EQ(m.nm1, 269);
    EXPECT_EQ(m.size, 3);
    EXPECT_EQ(m.os_kind, 3);
    EXPECT_EQ(m.time.year, 1995);
    EXPECT_EQ(m.time.hour, 22);
    // Reading a header leaves the position on the first data byte, so the data can be read at
    // once.
    EXPECT_EQ(m.data_pos, tar_tell(a));
    char data[4] = {};
    EXPECT_EQ(tar_read(data, 1, 3, a, ""), 3);
    EXPECT_STREQ(data, "abc");
    // The data was read by hand, so this call has only the trailer left to take in. The flag there
    // sets the state, and the next header call then returns 0.
    tar_end_member(a, &m);
    EXPECT_EQ(a->state, STATE_LAST_SEEN);
    EXPECT_EQ(tar_next_header(a, &m), 0);
    EXPECT_EQ(engine_state->error, ERR_EOF);
    tar_close(a);
}

TEST_F(RirazoTest, ShortNumbersLineReadsMissingAsZero) {
    // Only three of the nine numbers are given. The size is then 0, so the trailer follows the
    // header directly. The zero byte is added as a char because a literal would end at it.
    std::string bytes = std::string(sig_primary) + "\r\nname\r\n1 3 269\r\n0 0000" + '\0' + "\r\n";
    write_file(dir_.file("s.rz"), bytes);
    TARFILE* a = taropen(dir_.file("s.rz").c_str(), OPEN_READ, VARIANT_RIRAZO);
    ASSERT_NE(a, nullptr);
    TARMEMBER m(a);
    ASSERT_EQ(tar_next_header(a, &m), 1);
    EXPECT_EQ(m.nm1, 269);
    EXPECT_EQ(m.size, 0);
    EXPECT_EQ(m.start_from, 0u);
    tar_close(a);
}

// The line lacks the two leading numbers of the primary form, and level and os_kind both come out
// as 1. The rest keep their order, so 13 is nm1 and the first 2 is the size.
TEST_F(RirazoTest, AlternateSignatureHasSevenNumbers) {
    std::string bytes =
        std::string(sig_alternate) + "\r\nalt\r\n13 2 2 45056 8012 32 0\r\nhi" + "2 0000" + '\0' + "\r\n";
    write_file(dir_.file("alt.rz"), bytes);
    TARFILE* a = taropen(dir_.file("alt.rz").c_str(), OPEN_READ, VARIANT_RIRAZO);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->variant, VARIANT_RIRAZO_ALT);
    TARMEMBER m(a);
    ASSERT_EQ(tar_next_header(a, &m), 1);
    EXPECT_EQ(m.level, 1);
    EXPECT_EQ(m.os_kind, 1);
    EXPECT_EQ(m.nm1, 13);
    EXPECT_EQ(m.size, 2);
    tar_skip_member(a, &m);
    EXPECT_EQ(a->state, 0);  // its trailer carries no flag
    tar_close(a);
}

// The limit shows while the header is read, not at the open: the archive opens in both cases, and
// the longer name ends the walk in a fault that walk_archive catches and records.
TEST_F(RirazoTest, NameOf254ReadsAnd255Overflows) {
    for (int len : {254, 255}) {
        std::string bytes = rirazo_bytes({{std::string(static_cast<size_t>(len), 'n'), "d"}});
        write_file(dir_.file("n.rz"), bytes);
        WalkResult r = walk_archive(dir_.file("n.rz"));
        ASSERT_TRUE(r.opened);
        if (len == 254) {
            EXPECT_FALSE(r.fault);
            ASSERT_EQ(r.names.size(), 1u);
        } else {
            EXPECT_TRUE(r.fault);
            EXPECT_EQ(r.error, ERR_OVERFLOW);
        }
    }
}

// Only the trailer of "a" is flagged, so the final state comes from it and is still there after
// "b" and "c". The flag alone must not end the walk while more members follow.
TEST_F(RirazoTest, FlaggedTrailerMidArchiveStillReadsTheRest) {
    std::string first = rirazo_bytes({{"a", "1"}}, true);
    std::string rest = rirazo_bytes({{"b", "2"}, {"c", "3"}}, false);
    write_file(dir_.file("f.rz"), first + rest);
    WalkResult r = walk_archive(dir_.file("f.rz"));
    EXPECT_EQ(r.names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(r.state, STATE_LAST_SEEN);
    EXPECT_EQ(r.error, ERR_EOF);
}

TEST_F(RirazoTest, ResyncFindsTheNextSignature) {
    const std::string one = rirazo_bytes({{"a", std::string(300, 'z')}}, false);
    const std::string two = rirazo_bytes({{"b", "2"}});
    write_file(dir_.file("r.rz"), one + two);
    TARFILE* a = taropen(dir_.file("r.rz").c_str(), OPEN_READ, VARIANT_RIRAZO);
    ASSERT_NE(a, nullptr);
    tar_lseek(a, 100, SEEK_SET);  // inside the first member's data
    ASSERT_EQ(tar_recover(a), 1);
    // The position must be the first byte of the signature, not somewhere behind it, because
    // tar_next_header reads the signature line again.
    EXPECT_EQ(tar_tell(a), static_cast<int64_t>(one.size()));
    TARMEMBER m(a);
    ASSERT_EQ(tar_next_header(a, &m), 1);
    EXPECT_STREQ(m.name, "b");
    tar_close(a);
}

TEST_F(RirazoTest, ResyncSeesASignatureAcrossReadBoundaries) {
    // The signature starts 20 bytes before the end of the first 512-byte read.
    const std::string junk(492, 'j');
    // The signature has 34 characters, so 20 fall in the first read and 14 in the second. A search
    // that looked at each read alone would miss it.
    const std::string two = rirazo_bytes({{"b", "2"}});
    const std::string first = rirazo_bytes({{"a", ""}}, false);
    write_file(dir_.file("x.rz"), first + junk + two);
    TARFILE* a = taropen(dir_.file("x.rz").c_str(), OPEN_READ, VARIANT_RIRAZO);
    ASSERT_NE(a, nullptr);
    const int64_t junk_start = static_cast<int64_t>(first.size());
    tar_lseek(a, junk_start, SEEK_SET);
    ASSERT_EQ(tar_recover(a), 1);
    EXPECT_EQ(tar_tell(a), junk_start + 492);
    tar_close(a);
}

// Position 50 is already behind the only signature in the file, so the search runs to the end,
// returns 0 and sets ERR_EOF.
TEST_F(RirazoTest, ResyncAtTheEndFails) {
    write_file(dir_.file("e.rz"), rirazo_bytes({{"a", std::string(600, 'y')}}));
    TARFILE* a = taropen(dir_.file("e.rz").c_str(), OPEN_READ, VARIANT_RIRAZO);
    ASSERT_NE(a, nullptr);
    tar_lseek(a, 50, SEEK_SET);
    EXPECT_EQ(tar_recover(a), 0);
    EXPECT_EQ(engine_state->error, ERR_EOF);
    tar_close(a);
}

// Repeats the walk and the resync without the read buffer, since both must give the same names and
// positions when reads go straight to the stream.
TEST_F(RirazoTest, PlainStreamReadsWalkAndResyncTheSameWay) {
    const std::string one = rirazo_bytes({{"a", std::string(300, 'z')}}, false);
    const std::string two = rirazo_bytes({{"b", "2"}});
    write_file(dir_.file("p.rz"), one + two);
    WalkResult r = walk_archive(dir_.file("p.rz"), OPEN_READ | MODE_PLAIN_STREAM);
    EXPECT_EQ(r.names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(r.state, STATE_LAST_SEEN);
    TARFILE* a = taropen(dir_.file("p.rz").c_str(), OPEN_READ | MODE_PLAIN_STREAM, VARIANT_RIRAZO);
    ASSERT_NE(a, nullptr);
    tar_lseek(a, 100, SEEK_SET);
    ASSERT_EQ(tar_recover(a), 1);
    EXPECT_EQ(tar_tell(a), static_cast<int64_t>(one.size()));
    TARMEMBER m(a);
    ASSERT_EQ(tar_next_header(a, &m), 1);
    EXPECT_STREQ(m.name, "b");
    tar_close(a);
}

// Each part of a path is judged by itself: in "A/B/CD" the single letters stay and only the last
// part is lowered. A second dot, a four-letter extension or a space leaves a name alone, and so
// does an extension in mixed case.
TEST(LowerDosNames, Cases) {
    engine_init();
    const std::pair<const char*, const char*> cases[] = {
        {"DOC\\README.TXT", "doc\\readme.txt"},
        {"Readme.TXT", "readme.txt"},
        {"readme.Txt", "readme.Txt"},
        {"NAME.ONE.TXT", "NAME.ONE.TXT"},
        {"LONGNAME.HTML", "LONGNAME.HTML"},
        {"MY FILE", "MY FILE"},
        {"A/B/CD", "A/B/cd"},
        {"X.C", "x.c"},
    };
    for (const auto& c : cases) {
        // lower_dos_names changes the text in place, so it gets a writable copy.
        char text[64];
        std::snprintf(text, sizeof text, "%s", c.first);
        lower_dos_names(text);
        EXPECT_STREQ(text, c.second) << c.first;
    }
}

TEST(NormalizeMemberName, SeparatorsAndCaseRule) {
    engine_init();
    TARMEMBER m;
    std::snprintf(m.name, sizeof m.name, "DIR\\SUB/FILE.TXT");
    m.os_kind = 1;
    // Set by hand so that the result does not depend on the system the test runs on. With host
    // kind 3, a member of kind 1 is lowered and one of kind 3 keeps its case.
    engine_state->host_kind = 3;
    normalize_member_name(&m);
    const std::string want = std::string("dir") + PATH_SEP + "sub" + PATH_SEP + "file.txt";
    EXPECT_EQ(std::string(m.name), want);
    std::snprintf(m.name, sizeof m.name, "KEEP.TXT");
    m.os_kind = 3;
    normalize_member_name(&m);
    EXPECT_STREQ(m.name, "KEEP.TXT");
}

}  // namespace
