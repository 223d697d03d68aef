/*
 * Checks that the copy a tree node keeps of a member record gives back the same header as the
 * record's own copy_header. Sample members are altered from one filled-in base and sent through
 * both routes, and one function turns both results into text, so a mismatch shows as a readable
 * string difference. A field left out of that text is not compared, so the text and the header
 * structure have to grow together. A second test reads the name and link target straight from the
 * copy.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "archive/tar_member.h"
#include "tree/node_header.h"

namespace {

// Every header field that copy_header carries, as one comparable text.
std::string fields(const TARMEMBER& m) {
    const MemberMeta& x = m.meta;
    std::string s = std::string(m.name) + "|" + m.linkname;
    // The list deduces one element type, so each entry must be int64_t; those without braces
    // already have it. The braces also refuse a narrowing conversion at compile time, so no value
    // is cut before it is compared.
    for (int64_t v : {int64_t{m.level},
                      int64_t{m.os_kind},
                      int64_t{m.nm1},
                      int64_t{m.size},
                      int64_t{m.size_of_file},
                      int64_t{m.tartime},
                      int64_t{m.tardate},
                      int64_t{m.attr},
                      int64_t{m.start_from},
                      int64_t{m.time.year},
                      int64_t{m.time.month},
                      int64_t{m.time.day},
                      int64_t{m.time.hour},
                      int64_t{m.time.minute},
                      int64_t{m.time.second},
                      m.hdr_pos,
                      m.data_pos,
                      int64_t{x.has_mtime},
                      x.mtime,
                      int64_t{x.has_mode},
                      int64_t{x.mode},
                      int64_t{x.has_part_crc},
                      int64_t{x.part_crc},
                      int64_t{x.has_file_crc},
                      int64_t{x.file_crc},
                      int64_t{x.has_owner},
                      x.uid,
                      x.gid,
                      int64_t{x.raw_size},
                      int64_t{x.sparse},
                      x.sparse_size,
                      int64_t{x.data_damaged}})
        s += "|" + std::to_string(v);
    s += "|" + x.uname + "|" + x.gname + "|" + x.raw_header + "|" + x.raw_name + "|" + x.shown_name;
    for (const auto& piece : x.sparse_map)
        s += "|" + std::to_string(piece.first) + ":" + std::to_string(piece.second);
    return s;
}

std::unique_ptr<TARMEMBER> plain(const char* name) {
    auto m = std::make_unique<TARMEMBER>();
    std::snprintf(m->name, sizeof m->name, "%s", name);
    m->level = 1;
    m->os_kind = 3;
    m->nm1 = NM1_WHOLE | NM1_COMPRESSED;
    m->size = 1234;
    m->size_of_file = 5678;
    m->tartime = 0x5a21;
    m->tardate = 0x2c81;
    m->attr = 0x20;
    m->time = {1999, 11, 31, 23, 59, 58};
    m->hdr_pos = 4096;
    m->data_pos = 4200;
    m->meta.has_mtime = true;
    m->meta.mtime = -86400LL * 365 * 100;  // long before 1970
    m->meta.has_mode = true;
    m->meta.mode = STMODE_FILE | 0755;
    m->meta.has_part_crc = true;
    m->meta.part_crc = 0xdeadbeef;
    m->meta.has_file_crc = true;
    m->meta.file_crc = 0x01020304;
    return m;
}

// Each kind of member comes back from the node's copy exactly as the
// record's own copy takes it, rare fields included.
TEST(NodeHeader, RestoresEveryFieldOfEachKindOfMember) {
    std::vector<std::unique_ptr<TARMEMBER>> cases;
    cases.push_back(plain("docs/manual.txt"));
    auto link = plain("bin/second");
    link->nm1 = NM1_HARD_LINK;
    std::snprintf(link->linkname, sizeof link->linkname, "%s", "bin/first");
    cases.push_back(std::move(link));
    auto tar = plain("usr/share/a very long name that does not fit in a short string.txt");
    tar->meta.has_owner = true;
    tar->meta.uid = 1000;
    tar->meta.gid = 100;
    tar->meta.uname = "user";
    tar->meta.gname = "users";
    tar->meta.raw_header = std::string(1024, 'h');
    tar->meta.raw_name = "usr/share/raw";
    tar->meta.raw_size = 1536;
    tar->meta.sparse = true;
    tar->meta.sparse_size = 1 << 20;
    tar->meta.sparse_map = {{0, 512}, {1 << 19, 512}};
    cases.push_back(std::move(tar));
    auto dir = plain("empty/dir/");
    dir->attr = 0x10;
    dir->nm1 = NM1_NO_DATA;
    dir->meta.data_damaged = true;
    dir->meta.shown_name = "shown";
    cases.push_back(std::move(dir));
    auto bare = std::make_unique<TARMEMBER>();  // nothing set at all
    cases.push_back(std::move(bare));
    // Values that do not fit the copy's narrow fields, each alone.
    for (int which = 0; which < 6; ++which) {
        // Each variant starts from a fresh plain member, so just one value is out of range. 70000
        // is past 65535, -200 and -129 are below -128, and 300 is past 255. A distance of 2^33
        // needs more than 32 bits, and a data position of -1 lies 4097 before the header at 4096.
        auto wide = plain("odd/values");
        switch (which) {
            case 0: wide->time.year = 70000; break;
            case 1: wide->time.second = -200; break;
            case 2: wide->level = 300; break;
            case 3: wide->os_kind = -129; break;
            case 4: wide->data_pos = wide->hdr_pos + (int64_t{1} << 33); break;
            case 5: wide->data_pos = -1; break;
        }
        cases.push_back(std::move(wide));
    }

    for (const auto& m : cases) {
        TARMEMBER expected;
        expected.copy_header(*m);
        TARMEMBER got;
        // The target starts dirty because restore has to overwrite, not just fill in. The name is
        // read as a C string, so for the member with an empty name a missing terminator would
        // leave the x characters in the text. In the same way raw_header must be emptied for the
        // cases that have none.
        std::memset(got.name, 'x', sizeof got.name - 1);  // what was there goes
        got.meta.raw_header = "stale";
        NodeHeader::of(*m)->restore(got);
        EXPECT_EQ(fields(got), fields(expected)) << m->name;
    }
}

TEST(NodeHeader, TellsTheNameAndTheLinkTarget) {
    auto m = plain("d/sub/");
    m->nm1 = NM1_HARD_LINK;
    std::snprintf(m->linkname, sizeof m->linkname, "%s", "d/target");
    auto copy = NodeHeader::of(*m);
    EXPECT_STREQ(copy->name(), "d/sub/");
    EXPECT_STREQ(copy->linkname(), "d/target");
    // Without a link the target must be an empty string and not null, as EXPECT_STREQ tells the
    // two apart. Temporaries made here live until the end of the full expression, so the pointer
    // is still good while it is compared.
    EXPECT_STREQ(NodeHeader::of(*plain("f"))->linkname(), "");
}

}  // namespace
